#pragma once
// Settings files in the classic ini format, with the platform's rules: section and key names compared
// without regard to case, the order of sections, keys and comments kept, key and value trimmed,
// every write saved to disk at once. Files are UTF-8 (a BOM is accepted on reading, none is written).
//
// Each operation reads the file again when it changed on disk, and every write starts from the file's
// current content, so two objects on the same file never undo each other's writes. A missing file
// reads as empty; the first write creates it. A write that cannot be saved throws tp::Exception and
// leaves the previous file untouched (the file is replaced atomically).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tp {

class IniFile {
public:
    explicit IniFile(QString fileName);

    // fileName inside the folder of the running program (where the system keeps its ini files).
    static QString inProgramFolder(const QString& fileName);

    const QString& FileName() const { return m_fileName; }

    // A text (an operator's name, say) made safe inside a section name: '[', ']', '%' and control
    // characters become %XX, so the text can neither end the header nor add a line; other
    // characters stay as they are.
    static QString escapeSectionPart(const QString& text);

    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
    // Decimal, or hexadecimal written "$1F" / "0x1F"; anything else (also an empty value) gives def.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // ReadInteger(...) != 0: "0" is false, any other number true, text that is no number gives def.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Line breaks in a value are written as blanks: a value can never add lines to the file.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value); // "1" / "0"

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const;       // key names in file order
    QStringList ReadSectionValues(const QString& section) const; // "key=value" in file order

    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);
    // Writes are already saved one by one; this saves the current content once more.
    void UpdateFile();

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        Kind kind = Kind::Other;
        QString text;  // the line as in the file (Other), rebuilt for sections and keys
        QString name;  // section or key name, trimmed
        QString value; // key value, trimmed
    };

    void refresh() const;     // reload when the file changed on disk
    void loadFromDisk() const;
    void save();
    int findSection(const QString& section) const;     // index of the header line, or -1
    int sectionEnd(int header) const;                  // index of the next header, or size
    int findKey(int header, const QString& key) const; // index of the key line, or -1

    QString m_fileName;
    mutable QList<Line> m_lines;
    mutable bool m_loaded = false;
    mutable bool m_existed = false;
    // what the file on disk was when it was last read or written: every save makes a new file
    // (atomic rename), so its inode, size and nanosecond time tell a change that a
    // millisecond time and an equal size would miss
    mutable qint64 m_size = -1;
    mutable quint64 m_inode = 0;
    mutable qint64 m_mtimeNs = 0;
};

} // namespace tp
