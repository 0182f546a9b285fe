/*
 * Pins down the table of remote methods: which names exist, in which order and family, with which
 * arguments, and how the terminal build differs. sig() turns an argument list into a short text
 * and def() fetches an entry by name, so most checks compare one string per method. Some tests
 * spell out single signatures, others walk the whole table for rules that hold outside a few named
 * exceptions. The counts are exact, so adding or removing a method means updating them here,
 * including the indexes of the first and last entry.
 */
#include "protocol/MethodTable.h"
#include <gtest/gtest.h>
#include <QSet>
#include <QStringList>
#include <map>

using namespace tp;

namespace {

// Compact signature text: kind letter, 'v' prefix for var, then the name, e.g. "S Client_Database, vS Result_Str".
QString sig(const std::vector<ArgDef>& args)
{
    QStringList parts;
    for (const ArgDef& a : args) {
        // There is no default case, so a kind without a letter here leaves k empty and its
        // argument shows up in the signature without a kind.
        QString k;
        switch (a.kind) {
        case ArgKind::String: k = "S"; break;
        case ArgKind::Integer: k = "I"; break;
        case ArgKind::Boolean: k = "B"; break;
        case ArgKind::Currency: k = "C"; break;
        case ArgKind::DateTime: k = "D"; break;
        case ArgKind::OleVariant: k = "P"; break;
        }
        // Letter and prefix run together: a var Currency named dzl becomes "vC dzl", a plain one
        // "C dzl".
        parts << (a.var ? "v" : "") + k + " " + QString::fromLatin1(a.name);
    }
    return parts.join(", ");
}

const MethodDef& def(const char* name)
{
    // The result refers to the table's own entry and not to a copy, so callers may compare
    // addresses.
    const MethodDef* d = findMethod(QString::fromLatin1(name));
    // Throwing names the missing method in gtest's failure report, where using a null pointer
    // would end the whole test program.
    if (!d) throw std::runtime_error(std::string("missing ") + name);
    return *d;
}

} // namespace

TEST(MethodTable, NamesAreUniqueAndFamiliesComplete)
{
    const auto& t = methodTable();
    // ASSERT, because the family counts below mean nothing for a table of another size: 15 + 26 +
    // 36 + 20 + 91 = 188.
    ASSERT_EQ(t.size(), 188u);
    QSet<QString> names;
    std::map<MethodFamily, int> perFamily;
    for (const MethodDef& d : t) {
        names.insert(QString::fromLatin1(d.name));
        // A family seen for the first time starts at 0 in the map, so one without entries would
        // compare as 0 below.
        ++perFamily[d.family];
    }
    // The set drops repeats, so it reaches 188 only when no two entries share a name.
    EXPECT_EQ(names.size(), 188);
    EXPECT_EQ(perFamily[MethodFamily::Session], 15);
    EXPECT_EQ(perFamily[MethodFamily::Postings], 26);
    EXPECT_EQ(perFamily[MethodFamily::MasterData], 36);
    EXPECT_EQ(perFamily[MethodFamily::MembersMoneyRepair], 20);
    EXPECT_EQ(perFamily[MethodFamily::Uncalled], 91);
}

TEST(MethodTable, LookupByBareOrPrefixedNameExactCase)
{
    // Compares addresses, so both lookups must lead to the same entry and not merely to equal
    // ones.
    EXPECT_EQ(findMethod(u"GetSearchData"), &methodTable()[size_t(methodIndex(u"GetSearchData"))]);
    EXPECT_EQ(findMethod(u"TServerMethods1.GetSearchData"), findMethod(u"GetSearchData"));
    // Indexes 0 and 187 are the two ends of the 188 entries; moving an entry to either end breaks
    // these checks.
    EXPECT_EQ(methodIndex(u"Get_Account"), 0);
    EXPECT_EQ(methodIndex(u"TServerMethods1.Read_Image"), 187);
    // exact case only; a name that is the prefix of another is its own entry
    ASSERT_NE(findMethod(u"Select_KcDb"), nullptr);
    EXPECT_EQ(findMethod(u"select_kcdb"), nullptr);
    EXPECT_NE(findMethod(u"Delete_Spxx"), findMethod(u"Delete_Spxx_Pl"));
    // The class prefix is matched by exact case as well, so a lower-case prefix is not stripped
    // and the whole text is an unknown name.
    EXPECT_EQ(findMethod(u"tservermethods1.GetSearchData"), nullptr);
    // With the prefix alone the name left over is empty, and that must not match an entry.
    EXPECT_EQ(findMethod(u"TServerMethods1."), nullptr);
    EXPECT_EQ(findMethod(u""), nullptr);
    EXPECT_EQ(findMethod(u"Nope"), nullptr);
    EXPECT_EQ(methodIndex(u"Nope"), -1);
    // every entry is found under its own name at its own index
    for (int i = 0; i < int(methodTable().size()); ++i)
        EXPECT_EQ(methodIndex(QString::fromLatin1(methodTable()[size_t(i)].name)), i);
}

TEST(MethodTable, TerminalBuildLacksFifteenMethods)
{
    // Collects the entries whose inPos is false, the methods the terminal build does not have.
    QStringList missing;
    for (const MethodDef& d : methodTable())
        if (!d.inPos) missing << QString::fromLatin1(d.name);
    // Both lists are sorted, so the check depends on which methods are missing and not on their
    // order in the table.
    missing.sort();
    QStringList expected{"Clear_Image", "Update_Image", "Read_Image", "Delete_Spxx_Pl", "Delete_Khxx_Pl",
                         "Delete_Ghsxx_Pl", "Delete_Hyxx_Pl", "Update_WxPj", "Delete_WxPj", "Update_Wxjldj",
                         "Update_Wxxm", "Update_ChangeSpid", "Select_wxSelectUser", "Update_Pass", "Update_Spxx_Pl"};
    expected.sort();
    EXPECT_EQ(missing, expected);
}

TEST(MethodTable, TerminalSignaturesWithoutWarehouse)
{
    // A filled posArgs marks a method whose terminal signature differs; an empty one means args
    // serves both builds.
    QStringList shifted;
    for (const MethodDef& d : methodTable())
        if (!d.posArgs.empty()) shifted << QString::fromLatin1(d.name);
    // Not sorted, so this also fixes the order in which the four stand in the table.
    EXPECT_EQ(shifted, (QStringList{"Select_jthcx", "Select_jthcx_mx", "Select_xscx", "Select_xscx_mx"}));

    // Each pair holds the usual signature, then the terminal's. The terminal drops W_Name and what
    // follows moves up one place: in Select_jthcx dj_zt goes from eighth to seventh. The keys are
    // pointers ordered by address, which is fine for a map that is walked and never searched.
    const std::map<const char*, std::pair<QString, QString>> cases{
        {"Select_jthcx",
         {"S Client_Database, vS Result_Str, S rq1, S rq2, S t_str, S Chain_ID, S W_Name, I dj_zt, vP v1",
          "S Client_Database, vS Result_Str, S rq1, S rq2, S t_str, S Chain_ID, I dj_zt, vP v1"}},
        {"Select_jthcx_mx",
         {"S Client_Database, vS Result_Str, S rq1, S rq2, S t_str, S W_Name, I dj_zt, vP v1",
          "S Client_Database, vS Result_Str, S rq1, S rq2, S t_str, I dj_zt, vP v1"}},
        {"Select_xscx",
         {"S Client_Database, vS Result_Str, S rq1, S rq2, S t_str, S Chain_ID, S W_Name, I xszt, vP v1",
          "S Client_Database, vS Result_Str, S rq1, S rq2, S t_str, S Chain_ID, I xszt, vP v1"}},
        {"Select_xscx_mx",
         {"S Client_Database, vS Result_Str, S rq1, S rq2, S t_str, S Chain_ID, S W_Name, I xszt, vP v1",
          "S Client_Database, vS Result_Str, S rq1, S rq2, S t_str, S Chain_ID, I xszt, vP v1"}},
    };
    for (const auto& [name, sigs] : cases) {
        const MethodDef& d = def(name);
        EXPECT_TRUE(d.inPos) << name;
        EXPECT_EQ(sig(d.args), sigs.first) << name;
        // argsFor(false) must give the full list even for the methods that have a terminal list of
        // their own.
        EXPECT_EQ(sig(d.argsFor(false)), sigs.first) << name;
        EXPECT_EQ(sig(d.argsFor(true)), sigs.second) << name;
    }
    // others use one signature in both builds
    EXPECT_EQ(&def("GetSearchData").argsFor(true), &def("GetSearchData").args);
}

TEST(MethodTable, SignaturesWithOwnConventions)
{
    // The texts are compared exactly, so the case of argument names counts too: GetSearchData has
    // V1 where Get_Account has v1. Result_Str is second as a rule, but first in Get_Account,
    // fourth in Yz_use and absent from EchoString and the Print_ requests.
    const std::map<const char*, QString> cases{
        {"Get_Account", "vS Result_Str, vP v1"},
        {"Yz_use", "S Client_Database, S U_Name, S U_mm, vS Result_Str, vP v0"},
        {"EchoString", "S T_Str"},
        {"czydl", "S Client_Database, vS Result_Str, S U_Name, S AppID, I Client_Ver"},
        {"GetSearchData", "S Client_Database, vS Result_Str, S SqlStr, vP V1"},
        {"Update_Data", "S Client_Database, vS Result_Str"},
        {"Getxsje", "S Client_Database, vS Result_Str, P v1, vC dzl, vC xsdj, vB sptj"},
        {"Get_Zjsj", "S Client_Database, vS Result_Str, vC zjsj, S P_id, S C_id, I zt"},
        {"Update_Initialization", "S Client_Database, vS Result_Str, I zt, S rq1, S rq2, S U_Name"},
        {"Save_PfXs", "S Client_Database, vS Result_Str, vS djid, P v1, P v2"},
        {"Update_Xshh", "S Client_Database, vS Result_Str, vS djid, P v1, P v2, P v3"},
        {"Save_Temp_Dj", "S Client_Database, vS Result_Str, P v1, P v2"},
        {"Delete_Skd", "S Client_Database, vS Result_Str, S id, S U_Name"},
        {"Get_dwxx", "S Client_Database, vS Result_Str, vP v1, I zt"},
        {"Update_Ware", "S Client_Database, vS Result_Str, S Ware_Name, S Ware_Name_Old, I zt"},
        {"Update_Company",
         "S Client_Database, vS Result_Str, S C_Name, S C_Address, S C_PostalCode, S C_Fax, S C_Tel, S C_Net, P v0"},
        {"Delete_Hy_jf_je", "S Client_Database, vS Result_Str, B jf, B je"},
        {"Update_Money_FyZc_Mc", "S Client_Database, vS Result_Str, S mc, S zt, S bz, S o_mc, I id"},
        {"Update_WxPj", "S Client_Database, vS Result_Str, vS djid, P v_Spxx, P v_Dj"},
        {"Select_wxSelectUser", "S Client_Database, vS Result_Str, S str, I wxSelect, vP v0"},
        {"Get_Spxx", "S Client_Database, vS Result_Str, vP v1, S str, S splx, B jy, I Update_Sl"},
        {"Get_sptmcf", "S Client_Database, vS Result_Str, vS P_tm, S p_id"},
        {"Get_SetUp", "S Client_Database, vS Result_Str, vI xfjf, vI POSws, vB POSws_zt"},
        {"Get_Hyyhje", "S Client_Database, vS Result_Str, C czje, vC yhje"},
        {"Select_Xsrb", "S Client_Database, vS Result_Str, D rq1, D rq2, S t_str, S Chain_ID, vP v1"},
        {"Select_Xsyb", "S Client_Database, vS Result_Str, D rq1, D rq2, S t_str, S Chain_ID, vP v1"},
        {"Select_KcBj", "S Client_Database, vS Result_Str, I zt, S T_Str, vP v1"},
        {"Select_KcDb", "S Client_Database, vS Result_Str, P v2, vP v1"},
        {"Select_KcCx", "S Client_Database, vS Result_Str, P v2, vP v1, I Update_Sl"},
        {"Select_KcCx_CH", "S Client_Database, vS Result_Str, P v2, vP v1, I Update_Sl"},
        {"Print_Cgdd", "S Client_Database, S id"},
        {"Print_Lsxs", "S Client_Database, S id, C zl"},
        {"BluetoothPrint_Cgdd", "S Client_Database, vS Result_Str, vP v_dj, vP v_mx, S djid"},
        {"BluetoothPrint_Hyxs", "S Client_Database, vS Result_Str, vP v_dj, vP v_mx, vP v_hy, S djid"},
        {"BluetoothPrint_Kcpd", "S Client_Database, vS Result_Str, vP v_dj, S djid"},
        {"Update_Image", "S Client_Database, vS Result_Str, S p_id, P v1"},
        {"Read_Image", "S Client_Database, vS Result_Str, S p_id, vP v1"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(sig(def(name).args), expected) << name;
}

TEST(MethodTable, ConventionsHoldOutsideTheExceptions)
{
    // These three do not open with the database followed by the message, so the opening check
    // below skips them; the result kind and the date-time rule still apply to them.
    const QSet<QString> ownOrder{"Get_Account", "Yz_use", "EchoString"};
    int prints = 0;
    for (const MethodDef& d : methodTable()) {
        const QString name = QString::fromLatin1(d.name);
        // EchoString is the one method that answers with a string; the others answer with an
        // integer.
        EXPECT_EQ(d.result, name == "EchoString" ? ResultKind::String : ResultKind::Integer) << d.name;
        // date-time arguments are never var
        for (const ArgDef& a : d.args) {
            if (a.kind == ArgKind::DateTime) {
                EXPECT_FALSE(a.var) << d.name;
            }
        }
        // BluetoothPrint_ names do not start with "Print_", so they go on to the general checks
        // below.
        if (name.startsWith("Print_")) {
            ++prints;
            // Guards the two index accesses that follow; a shorter list would be read past its
            // end.
            ASSERT_GE(d.args.size(), 2u);
            // Without var arguments a print request hands nothing back but its integer result.
            EXPECT_EQ(d.varCount(), 0) << d.name;
            EXPECT_EQ(sig({d.args[0], d.args[1]}), "S Client_Database, S id") << d.name;
            // Print requests have id in second place where the others have Result_Str, so the
            // general check must not see them.
            continue;
        }
        if (ownOrder.contains(name)) continue;
        ASSERT_GE(d.args.size(), 2u) << d.name;
        EXPECT_EQ(sig({d.args[0], d.args[1]}), "S Client_Database, vS Result_Str") << d.name;
        // The document id comes last, however many var variants stand before it.
        if (name.startsWith("BluetoothPrint_")) {
            EXPECT_EQ(sig({d.args.back()}), "S djid") << d.name;
        }
    }
    // Shows that the Print_ branch really ran; with a changed prefix its checks would pass by
    // never being reached.
    EXPECT_EQ(prints, 12);
}

TEST(MethodTable, VarCounts)
{
    // Result_Str counts as one of them: Get_SetUp has 4, made of the message, xfjf, POSws and
    // POSws_zt.
    const std::map<const char*, int> cases{
        {"EchoString", 0}, {"Print_Lsxs", 0}, {"Exe_SQL", 1}, {"Update_Data", 1}, {"Get_Account", 2},
        {"Yz_use", 2}, {"GetSearchData", 2}, {"Save_HyXs", 2}, {"Getxsje", 4}, {"Get_SetUp", 4},
        {"Get_Hyyhje", 2}, {"BluetoothPrint_Hyxs", 4}, {"BluetoothPrint_Hycz", 2}, {"Get_sptmcf", 2},
    };
    for (const auto& [name, n] : cases) EXPECT_EQ(def(name).varCount(), n) << name;

    // every method but EchoString and the twelve print requests carries the server's message
    int withMessage = 0;
    for (const MethodDef& d : methodTable())
        for (const ArgDef& a : d.args)
            if (QByteArrayView(a.name) == "Result_Str") {
                // An argument of this name must be a var string wherever it stands in the list.
                EXPECT_TRUE(a.var && a.kind == ArgKind::String) << d.name;
                ++withMessage;
            }
    // 188 methods less EchoString and the 12 print requests leaves 175.
    EXPECT_EQ(withMessage, 175);
}
