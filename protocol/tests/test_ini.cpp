/*
 * Runs tp::IniFile against real files in a temporary folder and compares both what it reads and
 * the exact bytes it leaves on disk. A test usually seeds the file with writeRaw(), works through
 * one or more IniFile objects on the same path, then looks at the result through the object or
 * through readRaw(), which goes around IniFile. The expected bytes are part of the contract, so a
 * change in spacing, blank lines or line ends fails here even when the values still read back.
 */
#include "protocol/Exception.h"
#include "protocol/IniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

// gtest finds this by argument-dependent lookup, so it has to stand in the global namespace beside
// QString and not in the anonymous one below. The quotes make stray blanks visible in a failure
// message.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using tp::IniFile;

namespace {

// gtest builds a new fixture object for each test, so each test starts with an empty folder and
// none sees another's settings file.
class IniTest : public ::testing::Test {
protected:
    // The folder is made with the fixture and deleted with its contents when the fixture goes;
    // that deletion needs the folder to be writable at the end.
    QTemporaryDir dir;
    // Builds the name alone and creates nothing, so a test can start without a file.
    QString path(const QString& name = QStringLiteral("SysSetup.ini")) const { return dir.filePath(name); }

    // Opened without the Text flag, so the bytes land as given, CR and BOM included; an existing
    // file is replaced. ASSERT_TRUE returns from the enclosing function and therefore requires
    // this helper to be void. It ends the helper, not the calling test.
    void writeRaw(const QByteArray& bytes, const QString& name = QStringLiteral("SysSetup.ini"))
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives an empty array, the same as an empty file, so a test for
    // absence has to ask QFile::exists().
    QByteArray readRaw(const QString& name = QStringLiteral("SysSetup.ini")) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(IniTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt)
{
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("user", "server_name", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("user", "SoftVer", 0), 0);
    // The default is true here, so the answer must come from the default and not from a
    // false-valued fallback.
    EXPECT_TRUE(ini.ReadBool("F_Remind", "CheckBox1", true));
    EXPECT_FALSE(ini.SectionExists("user"));
    EXPECT_TRUE(ini.ReadSection("user").isEmpty());
    EXPECT_FALSE(QFile::exists(path())) << "reading must not create the file";

    ini.WriteString("user", "server_name", "10.0.0.5");
    ASSERT_TRUE(QFile::exists(path()));
    // The first section starts at the top of the file with no blank line before it.
    EXPECT_EQ(readRaw(), QByteArray("[user]\nserver_name=10.0.0.5\n"));
    // Only the settings file is left in the folder (no temporary file of the atomic save).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"SysSetup.ini"});
}

TEST_F(IniTest, NamesIgnoreCaseAndWritesKeepLayoutCommentsAndSpelling)
{
    // The blanks around '=' and after the address are there to show that reading trims them, while
    // the blank line and the comments must survive the writes below.
    writeRaw("; settings of this workstation\n"
             "[User]\n"
             "Server_Name = 127.0.0.1 \n"
             "server_port=8081\n"
             "\n"
             "; forms\n"
             "[F_S_XS]\n"
             "CheckBox2=1\n");
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("USER", "SERVER_NAME"), "127.0.0.1");
    EXPECT_TRUE(ini.SectionExists("f_s_xs"));
    EXPECT_TRUE(ini.ValueExists("user", "SERVER_PORT"));
    EXPECT_FALSE(ini.ValueExists("F_S_XS", "server_port"));

    ini.WriteString("user", "SERVER_NAME", "host2");  // existing key: replaced in place, file spelling kept
    ini.WriteString("USER", "SoftVer", "1");           // new key: after the section's last key
    ini.WriteBool("F_S_XS", "checkbox2", false);
    ini.WriteString("F_Remind", "CheckBox1", "1");     // new section at the end
    // Only the changed lines differ: Server_Name loses the blanks around its '=', SoftVer goes in
    // before the blank line that closes the section, and the new section gets a blank line ahead
    // of it.
    EXPECT_EQ(readRaw(), QByteArray("; settings of this workstation\n"
                                    "[User]\n"
                                    "Server_Name=host2\n"
                                    "server_port=8081\n"
                                    "SoftVer=1\n"
                                    "\n"
                                    "; forms\n"
                                    "[F_S_XS]\n"
                                    "CheckBox2=0\n"
                                    "\n"
                                    "[F_Remind]\n"
                                    "CheckBox1=1\n"));
    EXPECT_EQ(ini.ReadSections(), (QStringList{"User", "F_S_XS", "F_Remind"}));
    EXPECT_EQ(ini.ReadSection("user"), (QStringList{"Server_Name", "server_port", "SoftVer"}));
    EXPECT_EQ(ini.ReadSectionValues("user"), (QStringList{"Server_Name=host2", "server_port=8081", "SoftVer=1"}));
}

TEST_F(IniTest, ReadsBomAndCrLfAndWritesPlainUtf8WithLf)
{
    // The blank after \xBE also ends the hex escape; an 'A' directly behind it would be read as
    // another hex digit.
    writeRaw("\xEF\xBB\xBF[TM_Report]\r\nAdvComboBox1=  \xE6\xA0\x87\xE7\xAD\xBE A=B  \r\n");
    IniFile ini(path());
    // Value: everything after the first '=', trimmed on both sides; Chinese text intact.
    EXPECT_EQ(ini.ReadString("tm_report", "advcombobox1"), QString::fromUtf8("标签 A=B"));

    ini.WriteString("TM_Report", "Other", QString::fromUtf8("串号"));
    // One write rewrites the whole file, so the BOM and the CRs disappear from untouched lines
    // too, while the blanks inside those lines stay.
    const QByteArray raw = readRaw();
    EXPECT_FALSE(raw.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(raw.contains('\r'));
    // Lines the write did not touch keep their text.
    EXPECT_EQ(raw, QByteArray("[TM_Report]\nAdvComboBox1=  \xE6\xA0\x87\xE7\xAD\xBE A=B  \nOther=\xE4\xB8\xB2\xE5\x8F\xB7\n"));
}

TEST_F(IniTest, IntegerAndBooleanReadingFollowsThePlatform)
{
    struct Case { const char* text; int asInt; bool asBoolDefaultTrue; bool asBoolDefaultFalse; };
    // Integers are read with default 42, so 42 marks text that did not parse, and exactly there
    // the two boolean columns differ because each returns its own default. Parsed text is true
    // when it is not 0. "$1F" is 1*16+15 = 31, and 99999999999 does not fit an int, so it gives
    // the default and no truncated number.
    const Case cases[] = {
        {"0", 0, false, false},   {"1", 1, true, true},        {"2", 2, true, true},
        {"-1", -1, true, true},   {" 7 ", 7, true, true},      {"$1F", 31, true, true},
        {"0x10", 16, true, true}, {"abc", 42, true, false},    {"true", 42, true, false},
        {"", 42, true, false},    {"1.5", 42, true, false},    {"99999999999", 42, true, false},
    };
    QByteArray file = "[s]\n";
    // Row i becomes key k<i>, which the loop below rebuilds to find the same row.
    for (int i = 0; i < int(std::size(cases)); ++i) file += "k" + QByteArray::number(i) + "=" + cases[i].text + "\n";
    writeRaw(file);
    IniFile ini(path());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QString key = "k" + QString::number(i);
        EXPECT_EQ(ini.ReadInteger("s", key, 42), cases[i].asInt) << cases[i].text;
        EXPECT_EQ(ini.ReadBool("s", key, true), cases[i].asBoolDefaultTrue) << cases[i].text;
        EXPECT_EQ(ini.ReadBool("s", key, false), cases[i].asBoolDefaultFalse) << cases[i].text;
    }
    ini.WriteInteger("s", "n", -12);
    ini.WriteBool("s", "b", true);
    EXPECT_EQ(ini.ReadString("s", "n"), "-12");
    EXPECT_EQ(ini.ReadString("s", "b"), "1");
}

TEST_F(IniTest, TwoObjectsOnOneFileSeeEachOthersWrites)
{
    IniFile a(path());
    IniFile b(path());
    a.WriteString("IC", "ICzt", "0");
    EXPECT_EQ(b.ReadString("IC", "ICzt"), "0");
    b.WriteString("IC", "IClx", "1");
    // Object a last wrote before b added IClx, so a save from a stale copy in a would lose that
    // key.
    a.WriteString("IC", "ICdk", "2"); // must not drop b's key
    IniFile c(path());
    EXPECT_EQ(c.ReadSectionValues("IC"), (QStringList{"ICzt=0", "IClx=1", "ICdk=2"}));
    b.WriteString("IC", "ICzt", "1");
    // The default is false, so true can come only from b's last write.
    EXPECT_TRUE(a.ReadBool("IC", "ICzt", false));
}

TEST_F(IniTest, EraseSectionAndDeleteKey)
{
    // [a] and [A] are one name to IniFile, yet they stand as two separate blocks in the file.
    writeRaw("[a]\nx=1\ny=2\n[b]\nz=3\n[A]\nw=4\n");
    IniFile ini(path());
    ini.DeleteKey("A", "X");
    // ReadSection returns the keys of the first block alone: w from [A] is not in the list.
    EXPECT_EQ(ini.ReadSection("a"), QStringList{"y"});
    ini.DeleteKey("a", "missing"); // nothing happens
    // Erasing takes every block of that name, [A] included; with just the first one removed, the
    // second would come to light as section "a".
    ini.EraseSection("a");
    EXPECT_FALSE(ini.SectionExists("a"));
    EXPECT_EQ(readRaw(), QByteArray("[b]\nz=3\n"));
    EXPECT_EQ(ini.ReadString("b", "z"), "3");
}

TEST_F(IniTest, ValueWithLineBreaksCannotAddKeysOrSections)
{
    IniFile ini(path());
    ini.WriteString("F_S_XS", "KH", "abc\r\n[user]\nserver_name=evil");
    EXPECT_FALSE(ini.SectionExists("user"));
    // Each line break turns into one blank, and CR LF counts as a single break. The '=' inside the
    // value is harmless, as a value runs from the first '=' to the end of the line.
    EXPECT_EQ(ini.ReadString("F_S_XS", "KH"), "abc [user] server_name=evil");
    EXPECT_EQ(ini.ReadSection("F_S_XS"), QStringList{"KH"});
}

TEST_F(IniTest, EscapedNamePartKeepsOneSectionPerName)
{
    // names that would end the header early, add lines, or look like another name's escape
    const QStringList names{"张三", "a]b", "[user]", "x\nserver_name=evil", "50%", "a%5Db"};
    IniFile ini(path());
    for (const QString& n : names) ini.WriteString("F_KC_Stock" + IniFile::escapeSectionPart(n), "DBGridEh1.Columns", n);
    EXPECT_EQ(IniFile::escapeSectionPart("张三"), "张三");
    // An escape is '%' and two hex digits: ']' becomes %5D and a line feed %0A.
    EXPECT_EQ(IniFile::escapeSectionPart("a]b\n"), "a%5Db%0A");
    IniFile again(path());
    EXPECT_FALSE(again.SectionExists("user"));
    // Six names must give six sections. "a]b" escapes to a%5Db, so the literal name "a%5Db" must
    // come out differently, or the two would share a section.
    EXPECT_EQ(again.ReadSections().size(), names.size());
    for (const QString& n : names) {
        const QString v = again.ReadString("F_KC_Stock" + IniFile::escapeSectionPart(n), "DBGridEh1.Columns");
        // The names were stored unescaped as values, where a line break becomes a blank; that is
        // why the expected text is adjusted.
        EXPECT_EQ(v, QString(n).replace(u'\n', u' '));
    }
}

TEST_F(IniTest, FailedWriteThrowsAndKeepsTheOldFile)
{
    // The folder of the file is a plain file: nothing can be saved there.
    writeRaw("x", "blocker");
    IniFile bad(dir.filePath("blocker/SysSetup.ini"));
    EXPECT_THROW(bad.WriteString("user", "server_name", "h"), tp::Exception);
    // After the failed write the object still answers with the default, so the value that was not
    // saved has not stuck in it.
    EXPECT_EQ(bad.ReadString("user", "server_name", "d"), "d");

    writeRaw("[user]\nserver_name=old\n");
    // The folder loses its write permission, not the file: the save puts a new file beside the old
    // one, and that needs a writable folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    IniFile ini(path());
    bool threw = false;
    try {
        ini.WriteString("user", "server_name", "new");
    } catch (const tp::Exception&) {
        threw = true;
    }
    // Write permission comes back before the checks, since the fixture could not delete its folder
    // without it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (threw) EXPECT_EQ(readRaw(), QByteArray("[user]\nserver_name=old\n"));
    // (as root the folder stays writable and the write simply succeeds)
    else EXPECT_EQ(readRaw(), QByteArray("[user]\nserver_name=new\n"));
}

} // namespace
