/*
 * Holds an ini file in memory as a list of lines, each with its text and, for headers and keys,
 * the parsed name and value, so that a save can write comments and untouched lines back as they
 * stood. Queries go through refresh, which rereads the file when its stamp on disk differs from
 * the remembered one. Edits start with loadFromDisk regardless of the stamp, change the line list
 * and finish in save, which replaces the file and remembers its new stamp. Look-ups take two
 * steps, findSection for the header's index and findKey within that block; such an index holds
 * until the list changes.
 */
#include "IniFile.h"
#include <sys/stat.h>
#include "Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tp {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString oneLine(QString s)
{
    // The pair is replaced first so that it gives one blank: "a\r\nb" becomes "a b", where
    // replacing the two characters singly would leave two blanks.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

} // namespace

// Touches no disk: m_loaded starts false, so the first query loads the file.
IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) {}

QString IniFile::inProgramFolder(const QString& fileName)
{
    // Needs the application object to exist already; filePath returns an absolute fileName
    // unchanged.
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
}

namespace {
struct DiskStamp {
    bool exists = false;
    qint64 size = -1;
    quint64 inode = 0;
    qint64 mtimeNs = 0;
};
DiskStamp stampOf(const QString& fileName)
{
    DiskStamp d;
    struct stat st;
    // Any failure of stat, not just a missing file, gives the default stamp with exists false.
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0) return d;
    d.exists = true;
    d.size = qint64(st.st_size);
    d.inode = quint64(st.st_ino);
    d.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return d;
}
} // namespace

void IniFile::refresh() const
{
    const DiskStamp d = stampOf(m_fileName);
    // Any difference counts, not just a later time, so an older copy put back in place is noticed
    // too. For a file that is still absent the other fields are not compared.
    if (m_loaded && d.exists == m_existed &&
        (!d.exists || (d.size == m_size && d.inode == m_inode && d.mtimeNs == m_mtimeNs)))
        return;
    loadFromDisk();
}

void IniFile::loadFromDisk() const
{
    m_lines.clear();
    m_loaded = true;
    // The stamp is taken before the content is read: a change landing in between leaves an
    // outdated stamp, and the next refresh reads again. Taken afterwards, it could hide that
    // change.
    const DiskStamp d = stampOf(m_fileName);
    m_existed = d.exists;
    m_size = d.size;
    m_inode = d.inode;
    m_mtimeNs = d.mtimeNs;
    if (!m_existed) return;

    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly)) return; // an unreadable file yields the defaults
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    const QStringList raw = text.split(QLatin1Char('\n'));
    // A final line break leaves an empty last piece that is no line: "a\nb\n" splits into three
    // pieces and n is 2. Keeping it would add a blank line at each save.
    const qsizetype n = (!raw.isEmpty() && raw.last().isEmpty()) ? raw.size() - 1 : raw.size();
    m_lines.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        QString s = raw[i];
        if (s.endsWith(QLatin1Char('\r'))) s.chop(1);
        Line line;
        line.text = s;
        const QString t = s.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            const qsizetype close = t.indexOf(QLatin1Char(']'));
            line.kind = Kind::Section;
            // A header without its closing bracket still counts: "[abc" is named "abc". Text after
            // the first ']' is left out of the name but stays in the line's text.
            line.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        } else if (!t.startsWith(QLatin1Char(';'))) {
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            // The first '=' divides the line, so "a=b=c" is key "a" with value "b=c". A line
            // beginning with '=' has no key and stays Other.
            if (eq > 0) {
                const QString key = t.left(eq).trimmed();
                if (!key.isEmpty()) {
                    line.kind = Kind::Key;
                    line.name = key;
                    line.value = t.mid(eq + 1).trimmed();
                }
            }
        }
        m_lines.append(line);
    }
}

void IniFile::save()
{
    QString out;
    for (const Line& l : std::as_const(m_lines)) {
        out += l.text;
        out += QLatin1Char('\n');
    }
    QSaveFile f(m_fileName);
    // After a failed save the next operation reads the file again instead of the unsaved content.
    m_loaded = false;
    if (!f.open(QIODevice::WriteOnly)) {
        throw Exception(QStringLiteral("无法写入配置文件 %1：%2").arg(QDir::toNativeSeparators(m_fileName), f.errorString()));
    }
    f.write(out.toUtf8());
    // commit also fails when an earlier write did, so the result of write needs no test of its
    // own.
    if (!f.commit()) {
        throw Exception(QStringLiteral("无法写入配置文件 %1：%2").arg(QDir::toNativeSeparators(m_fileName), f.errorString()));
    }
    // The replaced file has a new stamp; remembering it spares the next query a reload of what was
    // just written.
    const DiskStamp d = stampOf(m_fileName);
    m_loaded = true;
    m_existed = true;
    m_size = d.size;
    m_inode = d.inode;
    m_mtimeNs = d.mtimeNs;
}

QString IniFile::escapeSectionPart(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // '%' is escaped as well, to keep different texts apart: "a[" becomes "a%5B", while a
        // literal "a%5B" becomes "a%255B".
        if (c == u'[' || c == u']' || c == u'%' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else out += c;
    }
    return out;
}

// The first matching header wins, so queries do not see the keys of a later block with the same
// name.
int IniFile::findSection(const QString& section) const
{
    const QString s = section.trimmed();
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, s)) return i;
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    int i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section) ++i;
    return i;
}

int IniFile::findKey(int header, const QString& key) const
{
    if (header < 0) return -1;
    const QString k = key.trimmed();
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Kind::Key && sameName(m_lines[i].name, k)) return i;
    return -1;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    refresh();
    const int i = findKey(findSection(section), key);
    return i < 0 ? def : m_lines[i].value;
}

// "$1F" gives 31. A bare "$", "12.5" or a number beyond the range of int fails the conversion and
// gives def.
int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const QString s = ReadString(section, key, QString());
    if (s.isEmpty()) return def;
    bool ok = false;
    int v = 0;
    if (s.startsWith(QLatin1Char('$')))
        v = s.mid(1).toInt(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toInt(&ok, 16);
    else
        v = s.toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    loadFromDisk(); // start from what is on disk now
    const QString k = key.trimmed();
    const QString v = oneLine(value).trimmed();
    const int header = findSection(section);
    if (header < 0) {
        // A blank line sets the new section apart, unless the file is empty or already ends in a
        // blank line.
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
            m_lines.append(Line{Kind::Other, QString(), QString(), QString()});
        const QString s = section.trimmed();
        m_lines.append(Line{Kind::Section, QLatin1Char('[') + s + QLatin1Char(']'), s, QString()});
        m_lines.append(Line{Kind::Key, k + QLatin1Char('=') + v, k, v});
    } else if (const int i = findKey(header, k); i >= 0) {
        // The key keeps the file's spelling, but the blanks around '=' go: writing 90 to "Port =
        // 80" under the name "port" gives "Port=90".
        Line& l = m_lines[i];
        l.value = v;
        l.text = l.name + QLatin1Char('=') + v;
    } else {
        // After the section's last key, so blank lines and comments before the next section stay there.
        int at = header + 1;
        // With the header at 3, keys at 4 and 5 and a comment at 6, at ends as 6 and the comment
        // moves down. A section without keys gets the new one right below its header.
        const int end = sectionEnd(header);
        for (int j = header + 1; j < end; ++j)
            if (m_lines[j].kind == Kind::Key) at = j + 1;
        m_lines.insert(at, Line{Kind::Key, k + QLatin1Char('=') + v, k, v});
    }
    save();
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString& section) const
{
    refresh();
    return findSection(section) >= 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    refresh();
    return findKey(findSection(section), key) >= 0;
}

QStringList IniFile::ReadSections() const
{
    refresh();
    QStringList out;
    for (const Line& l : std::as_const(m_lines))
        if (l.kind == Kind::Section) {
            // Blocks whose names differ only in case are listed once, in the spelling met first.
            bool seen = false;
            for (const QString& s : std::as_const(out)) seen = seen || sameName(s, l.name);
            if (!seen) out.append(l.name);
        }
    return out;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    refresh();
    QStringList out;
    const int header = findSection(section);
    if (header < 0) return out;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Kind::Key) out.append(m_lines[i].name);
    return out;
}

QStringList IniFile::ReadSectionValues(const QString& section) const
{
    refresh();
    QStringList out;
    const int header = findSection(section);
    if (header < 0) return out;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Kind::Key) out.append(m_lines[i].name + QLatin1Char('=') + m_lines[i].value);
    return out;
}

void IniFile::EraseSection(const QString& section)
{
    loadFromDisk();
    bool changed = false;
    // A name may head more than one block in a hand-edited file; all of them go.
    for (int header = findSection(section); header >= 0; header = findSection(section)) {
        // Removal shifts the later lines, so the loop searches anew. It ends because each pass
        // takes out at least the header line.
        m_lines.remove(header, sectionEnd(header) - header);
        changed = true;
    }
    if (changed) save();
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    loadFromDisk();
    // Only the first match goes; a second line with the same key in that block would then be the
    // one read.
    const int i = findKey(findSection(section), key);
    if (i < 0) return;
    m_lines.removeAt(i);
    save();
}

void IniFile::UpdateFile()
{
    refresh();
    // A file that does not exist is not created here.
    if (m_existed || !m_lines.isEmpty()) save();
}

} // namespace tp
