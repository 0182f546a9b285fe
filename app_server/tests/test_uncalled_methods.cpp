// The methods no client calls: lists, searches, duplicate checks, default parties, deletions,
// settings, the top-up bonus, pictures and the period queries, over a small fixture of goods,
// parties and movement rows.
#include "support/AdminLogin.h"
#include "support/TestServer.h"
#include "app_server/Call.h"
#include "protocol/MethodTable.h"
#include "server_access/DSConnection.h"
#include <gtest/gtest.h>
#include <functional>

using testkit::TestServer;

// Readable failure output for texts and text lists.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The period most queries below use. CK3 of 2 April lies outside it, so a query that ignores its
// dates shows up by one sale too many.
const QString kMar1 = QStringLiteral("2024-03-01"), kMar31 = QStringLiteral("2024-03-31");

// The goods tree: 00000002 手机 > 00000003 智能机; 00000004 配件. G2 and G3 are the LIKE decoys:
// "50%_off's case" holds the literal text "0%_o", "500xoffxs case" only matches it as a pattern.
void seed(TestServer& ts)
{
    ts.exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values "
            "('00000001','00000002','手机',0,0), ('00000002','00000003','智能机',0,0), ('00000001','00000004','配件',0,0)");
    // G4 is disabled and holds the auxiliary barcode 69041. The stock limits differ on purpose: G1
    // has a P_StockDown of 5, G2 a P_StockUp of 1, and G3 has 0 for both.
    ts.exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Tm, P_Tm1, P_Specifications, P_Unit, P_RetailPrice, P_StockUp, P_StockDown, P_StopUse, Kc_SP) values "
            "('G1','Nova 5','nova5','6901','','00000003','台',100,0,5,0,0),"
            "('G2','50%_off''s case','case','6902','','00000004','个',20,1,0,0,0),"
            "('G3','500xoffxs case','xcase','6903','','00000004','个',20,0,0,0,0),"
            "('G4','Old phone','old','6904','69041','00000003','台',50,0,0,1,0)");
    ts.exec("insert into WareBasic (W_Name) values ('主仓库'), ('分仓')");
    // K2 starts as the default customer (mr = 1), as S2 does among the suppliers below, so the
    // default-party test has to move the flag to another row.
    ts.exec("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Tel, C_Type, C_Stop, mr) values "
            "('K1','客户甲','khj','13900000001','00000001',0,0), ('K2','客户乙','khy','13900000002','00000001',0,1)");
    ts.exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_NameShort, Provide_Tel, P_Type, Provide_Stop, mr) values "
            "('S1','供货商甲','ghsj','010-1','00000001',0,0), ('S2','供货商乙','ghsy','010-2','00000001',0,1)");
    ts.exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_NameShort, Personnel_Stop, Chain_Name) values "
            "('Y1','张三','zs',0,'总店'), ('Y2','李四','ls',0,'总店')");
    ts.exec("insert into Personnel_Tc (Personnel_id, Personnel_Name, Tc_JE) values ('Y2','李四',3)");
    // M_Pass is filled so that the search test can check that the member list leaves the column
    // out.
    ts.exec("insert into Member (M_ID, M_Name, M_NameShort, M_Tel, M_Type, M_State, M_Pass) values "
            "('M1','会员一','hy1','13800000001','普通会员',0,'verifier-of-secret')");
    ts.exec("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt) values ('02','cashier','plain-secret',0,1)");

    // movement rows: three units received (SN1 in stock, SN2 sold and returnable, SN3 lost), a
    // purchase return, quantity sales of G2 with a return, a gain, and an April sale
    const char* cols = "(id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, ch, W_Name, DW_ID, DW_Name, Date_Time, Chain_ID, Personnel_Name, U_Name, InvoiceNO)";
    // Signs are stored as booked: a sale is positive, while customer returns, purchase returns and
    // losses are negative. T_SL is what a row still has open, so SN1 has 1 on its receipt, SN2 has
    // 0 there but 1 on its sale, and SN3 has 0 on both of its rows.
    ts.exec(QStringLiteral("insert into StockChange %1 values "
                           "('RK1',2,'采购入库','G1',80,1,1,80,1,'SN1','主仓库','S1','供货商甲','2024-03-01 10:00:00','01','张三','admin',''),"
                           "('RK1',2,'采购入库','G1',80,1,1,80,0,'SN2','主仓库','S1','供货商甲','2024-03-01 10:00:00','01','张三','admin',''),"
                           "('RK1',2,'采购入库','G1',80,1,1,80,0,'SN3','主仓库','S1','供货商甲','2024-03-01 10:00:00','01','张三','admin',''),"
                           "('CK1',4,'商品销售','G1',120,1,1,80,1,'SN2','主仓库','K1','客户甲','2024-03-05 11:00:00','01','张三','admin',''),"
                           "('CK2',4,'商品销售','G2',20,3,1,10,3,'','主仓库','K1','客户甲','2024-03-06 09:00:00','01','','admin',''),"
                           "('XT1',5,'销售退货','G2',20,-1,1,10,1,'','主仓库','K1','客户甲','2024-03-07 09:00:00','01','','admin',''),"
                           "('CT1',3,'采购退货','G1',80,-1,1,80,0,'','主仓库','S1','供货商甲','2024-03-08 09:00:00','01','张三','admin',''),"
                           "('BS1',9,'商品报损','G1',80,-1,1,80,0,'SN3','主仓库','','','2024-03-09 09:00:00','01','张三','admin','破损'),"
                           "('BY1',10,'商品报溢','G2',10,2,1,10,2,'','主仓库','','','2024-03-10 09:00:00','02','','admin',''),"
                           "('CK3',4,'商品销售','G2',20,1,1,10,1,'','主仓库','K1','客户甲','2024-04-02 09:00:00','01','','admin','')")
                .arg(QLatin1String(cols)));
    // the stock the queries read, set apart from the rows above
    ts.exec("delete from Stock");
    // G1 lies in two warehouses at different costs, 3 at 80 and 1 at 90, so that a total must
    // weight them: 330 / 4 = 82.5.
    ts.exec("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) values "
            "('G1','主仓库',3,80,1), ('G1','分仓',1,90,0), ('G2','主仓库',5,10,2)");
    // CK1 is the one document with an open amount: 120 due, 100 paid, 20 owed. The return XT1
    // carries negative amounts, so plain sums net it off.
    ts.exec("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, yfk_je, XS_CB, Chain_ID, U_Name, FK_Xj) values "
            "('CK1',1,'2024-03-05 11:00:00','K1','客户甲','主仓库',120,100,0,0,80,'01','admin',100),"
            "('CK2',1,'2024-03-06 09:00:00','K1','客户甲','主仓库',60,60,0,0,30,'01','admin',60),"
            "('XT1',2,'2024-03-07 09:00:00','K1','客户甲','主仓库',-20,-20,0,0,-10,'01','admin',-20),"
            "('CK3',1,'2024-04-02 09:00:00','K1','客户甲','主仓库',20,20,0,0,10,'01','admin',20)");
    // RK1 leaves 240 - 200 = 40 owed to S1; the return CT1 is settled in full at -80 and adds
    // nothing to the balance.
    ts.exec("insert into PJ_RK (id, Dj_zt, Date_Time, Provide_id, Provide_Name, W_Name, YF_je, SF_je, YH_je, yfk_je, Chain_ID) values "
            "('RK1',1,'2024-03-01 10:00:00','S1','供货商甲','主仓库',240,200,0,0,'01'),"
            "('CT1',2,'2024-03-08 09:00:00','S1','供货商甲','主仓库',-80,-80,0,0,'01')");
    // zt 22 marks the purchase orders and 44 the sales order. CD2 has SaveZT 1 and counts as
    // received. CD1 has two lines worth 2 × 80 + 5 × 10 = 210.
    ts.exec("insert into TempSheet (id, zt, SaveZT, Provide_id, W_Name, Date_Time, P_ID, dj, sl, dzl, Chain_ID) values "
            "('CD1',22,0,'S1','主仓库','2024-03-02 08:00','G1',80,2,1,'01'), ('CD1',22,0,'S1','主仓库','2024-03-02 08:00','G2',10,5,1,'01'),"
            "('CD2',22,1,'S1','主仓库','2024-03-03 08:00','G1',80,1,1,'01'),"
            "('XD1',44,0,'K1','主仓库','2024-03-04 08:00','G1',120,1,1,'01')");
    // Three bonus steps: 10 from 100, 80 from 500 and 200 from 1000.
    ts.exec("insert into hyczyh (mc, czje, yhje, bz) values ('一档',100,10,''), ('二档',500,80,''), ('三档',1000,200,'')");
    ts.exec("update Member_JF set jfxf=100");
    // p_ys holds a real carriage return and line feed between the two colours; the colour query
    // must give them back unchanged.
    ts.exec("update Sys_Setup set POSws=1, POSws_zt=1, p_ys='红\r\n蓝'");
}

// Collects one field of each row as text, in row order, so comparisons also check the sorting. A
// missing field yields a marker text rather than an empty list; otherwise a misspelt field name
// would satisfy a check that expects no rows.
QStringList column(const tp::OleVariant& v, const char* field)
{
    QStringList out;
    if (!v.isPacket()) return out;
    const tp::DataPacket& p = v.packet();
    const int i = p.indexOf(QLatin1String(field));
    if (i < 0) return {QStringLiteral("<no field %1>").arg(QLatin1String(field))};
    for (int r = 0; r < p.rowCount(); ++r) out << p.cell(r, i).toString();
    return out;
}

// The value of `field` in the row whose `key` field is `k`.
QVariant valueOf(const tp::OleVariant& v, const char* key, const QString& k, const char* field)
{
    // The value must hold a packet, so callers check the call's status first. The first matching
    // row counts; without a match the result is an invalid QVariant, which num() reads as 0.
    const tp::DataPacket& p = v.packet();
    for (int r = 0; r < p.rowCount(); ++r)
        if (p.value(r, QLatin1String(key)).toString() == k) return p.value(r, QLatin1String(field));
    return {};
}

// Amounts can arrive as tp::Currency, a type of the program's own that needs its own conversion;
// other numbers go through QVariant.
double num(const QVariant& v)
{
    if (v.metaType().id() == qMetaTypeId<tp::Currency>()) return v.value<tp::Currency>().toDouble();
    return v.toDouble();
}

// Builds the one-row packet that the stock queries take as their filter, with one field per
// criterion. Criteria left out are simply absent from the packet. A bool becomes a Boolean field
// and everything else a String field of width 50.
tp::OleVariant criteria(const QList<QPair<QString, QVariant>>& fields)
{
    tp::DataPacket p;
    QList<QVariant> row;
    for (const auto& f : fields) {
        p.fields.append({f.first, f.second.metaType().id() == QMetaType::Bool ? tp::FieldType::Boolean : tp::FieldType::String, 50});
        row << f.second;
    }
    p.appendRow(row);
    return tp::OleVariant(p);
}

} // namespace

// Runs each test against a TestServer built and seeded for that test alone, so a test may delete
// or change rows without disturbing the next. GetParam() names the database engine.
class UncalledMethods : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ts = std::make_unique<TestServer>(GetParam());
        seed(*ts);
    }
    TServerMethods1Client& p() { return ts->proxy(); }
    QString db() const { return ts->account(); }
    std::unique_ptr<TestServer> ts;
    // Handed to the calls as their message parameter, so it holds the text of the latest call that
    // wrote it; the assertions print it when a call fails.
    QString msg;
};
// Repeats each test once for every engine that testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, UncalledMethods, ::testing::ValuesIn(testkit::testEngines()));

TEST_P(UncalledMethods, ListsAndOperatorsWithoutPassword)
{
    tp::OleVariant v;
    ASSERT_EQ(p().Get_Settlement(db(), msg, v), 0) << msg.toStdString();
    EXPECT_TRUE(column(v, "Settlement").contains("现金"));
    ASSERT_EQ(p().Select_Mrkh(db(), msg, v), 0);
    EXPECT_EQ(column(v, "C_ID"), QStringList{"K2"});
    ASSERT_EQ(p().Select_Mrghs(db(), msg, v), 0);
    EXPECT_EQ(column(v, "Provide_id"), QStringList{"S2"});
    ASSERT_EQ(p().Select_ckxx(db(), msg, v), 0);
    EXPECT_EQ(column(v, "W_Name"), (QStringList{"主仓库", "分仓"}));
    ASSERT_EQ(p().Get_Splx(db(), msg, v), 0);
    // The seed adds three categories; the root 00000001 is there already and belongs to the list.
    EXPECT_EQ(column(v, "Child_Num"), (QStringList{"00000001", "00000002", "00000003", "00000004"}));
    QString ys;
    ASSERT_EQ(p().Select_Ysxx(db(), msg, ys), 0);
    EXPECT_EQ(ys, "红\r\n蓝");

    using Op = std::function<int(tp::OleVariant&)>;
    // Both operator lists must pass the same checks: the two users in order, the rights column
    // U_Qt present and U_Pass absent. indexOf is negative for a field the packet does not have.
    for (const auto& [name, call] : std::vector<std::pair<const char*, Op>>{
             {"Select_Czyxx", [&](tp::OleVariant& o) { return p().Select_Czyxx(db(), msg, o); }},
             {"Get_Use", [&](tp::OleVariant& o) { return p().Get_Use(db(), msg, o); }}}) {
        tp::OleVariant o;
        ASSERT_EQ(call(o), 0) << name << msg.toStdString();
        ASSERT_TRUE(o.isPacket()) << name;
        EXPECT_LT(o.packet().indexOf("U_Pass"), 0) << name;
        EXPECT_EQ(column(o, "U_Name"), (QStringList{"admin", "cashier"})) << name;
        EXPECT_GE(o.packet().indexOf("U_Qt"), 0) << name;
    }
}

TEST_P(UncalledMethods, SearchesMatchTextCategoryAndDisabledRows)
{
    struct Case {
        const char* what;
        std::function<int(tp::OleVariant&)> call;
        const char* key;
        QStringList expected;
    };
    // Wraps a goods search as a callable for the table. The arguments are captured by value
    // because the returned lambda outlives them; n = 0 sets no row limit.
    auto spxx = [&](const QString& str, const QString& splx, bool jy, int n = 0) {
        return [=, this](tp::OleVariant& v) { return p().Get_Spxx(db(), msg, v, str, splx, jy, n); };
    };
    // The searches for "0%_o", "%" and "_" must escape LIKE wildcards. Unescaped, "0%_o" would
    // also match G3, whose "00xo" fits the pattern, and a lone percent would match every name.
    // "690" fits the barcodes of G1, G2 and G3, and the limit of 2 cuts off G3. For a sale the
    // warehouse must hold the goods, so 分仓 offers G1 alone, while for a return goods without stock
    // there are listed too.
    const std::vector<Case> cases{
        {"category with its subtree", spxx("", "00000002", false), "P_ID", {"G1"}},
        {"disabled goods with jy", spxx("", "00000002", true), "P_ID", {"G1", "G4"}},
        {"root means all", spxx("", "00000001", false), "P_ID", {"G1", "G2", "G3"}},
        {"name, any case", spxx("NOVA", "", false), "P_ID", {"G1"}},
        {"short code", spxx("xcase", "", false), "P_ID", {"G3"}},
        {"barcode, row limit", spxx("690", "", false, 2), "P_ID", {"G1", "G2"}},
        {"percent and underscore are literal", spxx("0%_o", "", false), "P_ID", {"G2"}},
        {"a lone percent", spxx("%", "", false), "P_ID", {"G2"}},
        {"a lone underscore", spxx("_", "", false), "P_ID", {"G2"}},
        {"a quote", spxx("f's", "", false), "P_ID", {"G2"}},
        {"customer by name", [&](tp::OleVariant& v) { return p().Get_Khxx(db(), msg, v, "甲", "", false, 0); }, "C_ID", {"K1"}},
        {"customer by phone", [&](tp::OleVariant& v) { return p().Get_Khxx(db(), msg, v, "0002", "00000001", false, 0); }, "C_ID", {"K2"}},
        {"supplier by short code", [&](tp::OleVariant& v) { return p().Get_ghsxx(db(), msg, v, "GHSY", false); }, "Provide_id", {"S2"}},
        {"employee by name", [&](tp::OleVariant& v) { return p().Getygxx(db(), msg, v, "张", false); }, "Personnel_id", {"Y1"}},
        {"employees of mode 1", [&](tp::OleVariant& v) { return p().Get_ygxx(db(), msg, v, 1); }, "Personnel_id", {"Y1", "Y2"}},
        {"member by phone and type", [&](tp::OleVariant& v) { return p().Get_hyxx(db(), msg, v, "138", "普通会员", false, 0); }, "M_ID", {"M1"}},
        {"member of another type", [&](tp::OleVariant& v) { return p().Get_hyxx(db(), msg, v, "", "金卡", false, 0); }, "M_ID", {}},
        {"goods a warehouse can sell", [&](tp::OleVariant& v) { return p().Get_Spxx_XSorTH(db(), msg, v, "", "分仓", 0, 0); }, "P_ID", {"G1"}},
        {"goods for a return", [&](tp::OleVariant& v) { return p().Get_Spxx_XSorTH(db(), msg, v, "", "分仓", 1, 0); }, "P_ID", {"G1", "G2", "G3"}},
    };
    // The lists are compared in order, so each search must also sort its rows as expected.
    for (const Case& c : cases) {
        tp::OleVariant v;
        ASSERT_EQ(c.call(v), 0) << c.what << ": " << msg.toStdString();
        EXPECT_EQ(column(v, c.key), c.expected) << c.what;
    }
    tp::OleVariant v;
    // mode 0 with "软件中只显示本店员工" on: the logged-in operator's branch only
    ts->exec("update Sys_Setup set Setup_ygxx=1");
    // Moves Y2 to another branch and gives admin the branch 总店. The login follows these updates so
    // that the session belongs to an operator of that branch; mode 0 then lists Y1 alone, while
    // mode 1 still lists both.
    ts->exec("update PersonnelBasic set Chain_Name='分店' where Personnel_id='Y2'");
    ts->exec("update Users set Chain_Name='总店' where U_Name='admin'");
    ts->loginAdmin();
    ASSERT_EQ(p().Get_ygxx(db(), msg, v, 0), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "Personnel_id"), QStringList{"Y1"});
    ASSERT_EQ(p().Get_ygxx(db(), msg, v, 1), 0);
    EXPECT_EQ(column(v, "Personnel_id"), (QStringList{"Y1", "Y2"}));

    ASSERT_EQ(p().Get_hyxx(db(), msg, v, "", "", true, 0), 0);
    // Checks the field list rather than the values: the column itself must be missing from the
    // answer.
    EXPECT_LT(v.packet().indexOf("M_Pass"), 0);
    ASSERT_EQ(p().Get_Spxx_XSorTH(db(), msg, v, "nova", "分仓", 0, 0), 0);
    // Quantity and cost must come from the 分仓 row, 1 at 90, and not from the 3 at 80 in 主仓库.
    EXPECT_DOUBLE_EQ(num(valueOf(v, "P_ID", "G1", "Part_SL")), 1);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "P_ID", "G1", "Part_CB")), 90);
    ASSERT_EQ(p().Get_Spxx(db(), msg, v, "nova", "", false, 0), 0);
    // G1 stores the category number 00000003 in P_Specifications; cx must show that category's
    // name.
    EXPECT_EQ(valueOf(v, "P_ID", "G1", "cx").toString(), "智能机");
}

TEST_P(UncalledMethods, DuplicateChecksBothWays)
{
    struct Case {
        const char* what;
        std::function<int()> call;
        bool free;
        const char* named; // text the refusal must name
    };
    // The goods code and barcode calls take their text from variables, so each lambda sets its own
    // value just before the call. The lambdas hold references, and these two must outlive the
    // table.
    QString tm, id;
    // The barcode check takes the goods being edited as its last argument and ignores that goods'
    // own row: 6902 is refused for G1 but free for G2. It looks at the auxiliary barcode too, and
    // an empty barcode is never a duplicate.
    const std::vector<Case> cases{
        {"goods code taken", [&] { id = "G1"; return p().Get_spIDcf(db(), msg, id); }, false, "Nova 5"},
        {"goods code free", [&] { id = "G9"; return p().Get_spIDcf(db(), msg, id); }, true, ""},
        {"barcode of another goods", [&] { tm = "6902"; return p().Get_sptmcf(db(), msg, tm, "G1"); }, false, "G2"},
        {"auxiliary barcode of another goods", [&] { tm = "69041"; return p().Get_sptmcf(db(), msg, tm, "G1"); }, false, "G4"},
        {"own barcode", [&] { tm = "6902"; return p().Get_sptmcf(db(), msg, tm, "G2"); }, true, ""},
        {"no barcode", [&] { tm = ""; return p().Get_sptmcf(db(), msg, tm, "G1"); }, true, ""},
        {"customer taken", [&] { return p().Get_KhIDcf(db(), msg, "K1"); }, false, "客户甲"},
        {"customer free", [&] { return p().Get_KhIDcf(db(), msg, "K9"); }, true, ""},
        {"supplier taken", [&] { return p().Get_GhsIDcf(db(), msg, "S2"); }, false, "供货商乙"},
        {"supplier free", [&] { return p().Get_GhsIDcf(db(), msg, "S9"); }, true, ""},
        {"employee taken", [&] { return p().Get_ygIDcf(db(), msg, "Y1"); }, false, "张三"},
        {"employee free", [&] { return p().Get_ygIDcf(db(), msg, "Y9"); }, true, ""},
        {"member taken", [&] { return p().Get_hyIDcf(db(), msg, "M1"); }, false, "会员一"},
        {"member free", [&] { return p().Get_hyIDcf(db(), msg, "M9"); }, true, ""},
    };
    for (const Case& c : cases) {
        // A leftover text shows whether the call writes the message itself: a free code must clear
        // it, and a refusal must replace it with one naming the holder.
        msg = "stale";
        const int rc = c.call();
        if (c.free) {
            EXPECT_EQ(rc, 0) << c.what << ": " << msg.toStdString();
            EXPECT_TRUE(msg.isEmpty()) << c.what;
        } else {
            EXPECT_NE(rc, 0) << c.what;
            EXPECT_TRUE(msg.contains(QString::fromUtf8(c.named))) << c.what << ": " << msg.toStdString();
        }
    }
}

TEST_P(UncalledMethods, DefaultPartyAndDisabledFlag)
{
    // K2 held the flag before, so finding K1 alone proves that the old default was cleared as well
    // as the new one set.
    ASSERT_EQ(p().Get_mrKh(db(), msg, "K1"), 0) << msg.toStdString();
    EXPECT_EQ(column(tp::OleVariant(ts->query("select C_ID from CustomerBasic where mr<>0")), "C_ID"), QStringList{"K1"});
    // An unknown customer is refused and the present default stays. Clearing the old flag before
    // finding the new customer, without undoing it, would leave no default at all.
    EXPECT_NE(p().Get_mrKh(db(), msg, "nobody"), 0);
    EXPECT_EQ(column(tp::OleVariant(ts->query("select C_ID from CustomerBasic where mr<>0")), "C_ID"), QStringList{"K1"});
    ASSERT_EQ(p().Get_mrGhs(db(), msg, "S1"), 0) << msg.toStdString();
    EXPECT_EQ(column(tp::OleVariant(ts->query("select Provide_id from ProvideBasic where mr<>0")), "Provide_id"), QStringList{"S1"});

    // The call toggles the flag: K1 starts enabled, so the first call gives 1 and the second 0.
    for (int expected : {1, 0}) {
        ASSERT_EQ(p().jy_Khxx(db(), msg, "K1"), 0) << msg.toStdString();
        EXPECT_EQ(ts->query("select C_Stop from CustomerBasic where C_ID='K1'").cell(0, 0).toInt(), expected);
    }
    EXPECT_NE(p().jy_Khxx(db(), msg, "nobody"), 0);
}

TEST_P(UncalledMethods, DeletionsRefuseWhatIsInUse)
{
    // Reads the first cell of the answer as a number, which suits the count queries below.
    auto rows = [&](const char* sql) { return ts->query(QString::fromUtf8(sql)).cell(0, 0).toInt(); };
    // a received order stays; an open one goes; an order of the other kind is not found
    EXPECT_NE(p().Delete_cgdd(db(), msg, "CD2"), 0);
    // CD2 is already received, so the refusal must give its reason and the order must still be
    // there.
    EXPECT_TRUE(msg.contains("不能删除")) << msg.toStdString();
    EXPECT_EQ(rows("select count(*) from TempSheet where id='CD2'"), 1);
    // XD1 is a sales order (zt 44), so the purchase order deletion must not touch it. It has to
    // survive here because the sales order deletion below removes it.
    EXPECT_NE(p().Delete_cgdd(db(), msg, "XD1"), 0);
    EXPECT_EQ(rows("select count(*) from TempSheet where id='XD1'"), 1);
    // The order's two lines go together.
    ASSERT_EQ(p().Delete_cgdd(db(), msg, "CD1"), 0) << msg.toStdString();
    EXPECT_EQ(rows("select count(*) from TempSheet where id='CD1'"), 0);
    // XD2 is put into TempSheet_Retired alone, with the sale that used it in Gz_ID. The deletion
    // must look there as well and say that the order was sold, not merely that it is missing.
    ts->exec("insert into TempSheet_Retired (id, zt, Gz_ID, Gz_Time) values ('XD2',44,'CK9','2024-03-04 09:00:00')");
    EXPECT_NE(p().Delete_xsdd(db(), msg, "XD2"), 0);
    EXPECT_TRUE(msg.contains("已经销售")) << msg.toStdString();
    ASSERT_EQ(p().Delete_xsdd(db(), msg, "XD1"), 0) << msg.toStdString();
    EXPECT_EQ(rows("select count(*) from TempSheet where id='XD1'"), 0);

    // an employee named by a movement row stays
    EXPECT_NE(p().Delete_ygxx(db(), msg, "Y1"), 0);
    // The movement rows carry the employee's name and not the code Y1, so the check has to go
    // through 张三.
    EXPECT_TRUE(msg.contains("张三")) << msg.toStdString();
    EXPECT_EQ(rows("select count(*) from PersonnelBasic where Personnel_id='Y1'"), 1);
    // No movement row names 李四, so Y2 may go, and the commission row in Personnel_Tc goes along.
    // Deleting the same code again is refused because nothing is left to delete.
    ASSERT_EQ(p().Delete_ygxx(db(), msg, "Y2"), 0) << msg.toStdString();
    EXPECT_EQ(rows("select count(*) from PersonnelBasic where Personnel_id='Y2'"), 0);
    EXPECT_EQ(rows("select count(*) from Personnel_Tc where Personnel_id='Y2'"), 0);
    EXPECT_NE(p().Delete_ygxx(db(), msg, "Y2"), 0);
}

TEST_P(UncalledMethods, TerminalSettingsAndTopUpBonus)
{
    // The starting values differ from the expected ones, so an output the call leaves untouched
    // fails the test.
    qint32 xfjf = -1, ws = -1;
    bool wsZt = false;
    ASSERT_EQ(p().Get_SetUp(db(), msg, xfjf, ws, wsZt), 0) << msg.toStdString();
    EXPECT_EQ(xfjf, 100);
    EXPECT_EQ(ws, 1);
    EXPECT_TRUE(wsZt);

    // The highest step reached counts, and the steps do not add up: 499.99 still earns 10, 500
    // earns 80 and 5000 earns the top 200. Amounts below 100, zero and negative ones earn nothing.
    const std::vector<std::pair<double, double>> bonus{{0, 0}, {99.99, 0}, {100, 10}, {499.99, 10}, {500, 80}, {5000, 200}, {-50, 0}};
    for (const auto& [paid, expected] : bonus) {
        // Starts at -1 so that an expected bonus of 0 must really be written by the call.
        tp::Currency yh = tp::Currency::fromInt(-1);
        ASSERT_EQ(p().Get_Hyyhje(db(), msg, tp::Currency::fromDouble(paid), yh), 0) << msg.toStdString();
        EXPECT_DOUBLE_EQ(yh.toDouble(), expected) << paid;
    }
}

TEST_P(UncalledMethods, GoodsPictures)
{
    // The literal is split after \x00 because the escape would otherwise swallow the b of "bytes"
    // as another hex digit.
    const char raw[] = "\xFF\xD8\xFF\xE0" "picture" "\x00" "bytes" "\xFF\xD9";
    // The length is given because a constructor that looks for the end would stop at the embedded
    // zero; the 1 taken off is the literal's own terminator.
    const QByteArray jpeg(raw, sizeof raw - 1); // with an embedded zero byte
    tp::OleVariant v;
    ASSERT_EQ(p().Read_Image(db(), msg, "G1", v), 0);
    // Goods without a picture answer with success and an unassigned value, not with an error.
    EXPECT_TRUE(v.isUnassigned());
    EXPECT_NE(p().Update_Image(db(), msg, "nobody", tp::OleVariant::fromBytes(jpeg)), 0);
    ASSERT_EQ(p().Update_Image(db(), msg, "G1", tp::OleVariant::fromBytes(jpeg)), 0) << msg.toStdString();
    // A second upload must replace the first, which the added byte makes visible when the picture
    // is read back.
    ASSERT_EQ(p().Update_Image(db(), msg, "G1", tp::OleVariant::fromBytes(jpeg + "2")), 0) << msg.toStdString();
    ASSERT_EQ(p().Read_Image(db(), msg, "G1", v), 0);
    ASSERT_TRUE(v.isBytes());
    EXPECT_EQ(v.bytes(), jpeg + "2");
    ASSERT_EQ(p().Clear_Image(db(), msg, "G1"), 0);
    ASSERT_EQ(p().Read_Image(db(), msg, "G1", v), 0);
    EXPECT_TRUE(v.isUnassigned());
}

TEST_P(UncalledMethods, SalesAndPurchaseDocumentQueries)
{
    tp::OleVariant v;
    ASSERT_EQ(p().Select_xscx(db(), msg, kMar1, kMar31, "", "", "", 0, v), 0) << msg.toStdString();
    // Newest first, with the April sale left out.
    EXPECT_EQ(column(v, "id"), (QStringList{"XT1", "CK2", "CK1"}));
    // CK1 owes 120 - 100 = 20 and earns 120 - 80 = 40.
    EXPECT_DOUBLE_EQ(num(valueOf(v, "id", "CK1", "qk")), 20);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "id", "CK1", "lr")), 40);
    // Mode 1 keeps the sales and drops the return XT1; mode 2, used further down, keeps the return
    // alone.
    ASSERT_EQ(p().Select_xscx(db(), msg, kMar1, kMar31, "", "", "", 1, v), 0);
    EXPECT_EQ(column(v, "id"), (QStringList{"CK2", "CK1"}));
    // The customer matches by short code, but the documents are all from 主仓库, so the warehouse
    // filter must empty the list.
    ASSERT_EQ(p().Select_xscx(db(), msg, kMar1, kMar31, "khj", "", "分仓", 0, v), 0);
    EXPECT_TRUE(column(v, "id").isEmpty());

    // the terminal's signature has no W_Name
    const tp::MethodDef* def = tp::findMethod(u"Select_xscx");
    ASSERT_NE(def, nullptr);
    auto conn = testkit::connectAsAdmin(*ts);
    const tp::CallAnswer a = conn->call(*def, {db(), QString(), kMar1, kMar31, QStringLiteral("khj"), QStringLiteral("01"), qint32(2), tp::OleVariant()}, true);
    ASSERT_EQ(std::get<qint32>(a.result), 0) << std::get<QString>(a.vars[0]).toStdString();
    // Two values come back besides the status: the message first, then the packet read on the next
    // line.
    ASSERT_EQ(a.vars.size(), 2);
    EXPECT_EQ(column(std::get<tp::OleVariant>(a.vars[1]), "id"), QStringList{"XT1"});

    // A serial number works as the search text and leads to the sale that holds it.
    ASSERT_EQ(p().Select_xscx_mx(db(), msg, kMar1, kMar31, "SN2", "", "主仓库", 0, v), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "id"), QStringList{"CK1"});
    ASSERT_EQ(p().Select_jthcx(db(), msg, kMar1, kMar31, "", "01", "", 2, v), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "id"), QStringList{"CT1"});
    // The detail query has one row per movement line: three units of RK1 and one of CT1 make 4.
    ASSERT_EQ(p().Select_jthcx_mx(db(), msg, kMar1, kMar31, "", "", 0, v), 0) << msg.toStdString();
    EXPECT_EQ(v.packet().rowCount(), 4);

    ASSERT_EQ(p().Select_BS(db(), msg, kMar1, kMar31, "SN3", "", v), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "id"), QStringList{"BS1"});
    // The loss is stored with the quantity -1, but the report shows it as a positive 1 worth 80.
    EXPECT_DOUBLE_EQ(num(valueOf(v, "id", "BS1", "zsl")), 1);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "id", "BS1", "zje")), 80);
    // SN1 was received and never lost, so the serial search must find no loss report.
    ASSERT_EQ(p().Select_BS(db(), msg, kMar1, kMar31, "SN1", "", v), 0);
    EXPECT_TRUE(column(v, "id").isEmpty());
    ASSERT_EQ(p().Select_BY(db(), msg, kMar1, kMar31, "", "01", v), 0);
    EXPECT_TRUE(column(v, "id").isEmpty()); // the gain is another branch's

    ASSERT_EQ(p().Select_cgdd(db(), msg, kMar1, kMar31, "", v), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "id"), (QStringList{"CD2", "CD1"}));
    // The total runs over both order lines: 2 × 80 + 5 × 10 = 210.
    EXPECT_DOUBLE_EQ(num(valueOf(v, "id", "CD1", "zje")), 210);
    // The seed gives the order Provide_id S1 and no name, so the name has to come from the
    // supplier table.
    EXPECT_EQ(valueOf(v, "id", "CD1", "Provide_Name").toString(), "供货商甲");
    ASSERT_EQ(p().Select_cgdd_mx(db(), msg, "CD1", v), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "P_ID"), (QStringList{"G1", "G2"}));
    ASSERT_EQ(p().Select_XSdd(db(), msg, kMar1, kMar31, "", v), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "id"), QStringList{"XD1"});
}

TEST_P(UncalledMethods, SummariesUseTheStoredSigns)
{
    tp::OleVariant v;
    ASSERT_EQ(p().Select_spxshz(db(), msg, kMar1, kMar31, "", "", v), 0) << msg.toStdString();
    // G2 has a sale of 3 and a return stored as -1. The returned quantity is shown as a positive
    // 1, and the net is 3 - 1 = 2, worth 2 × 20 = 40. Subtracting the stored -1 would wrongly give
    // 4.
    EXPECT_DOUBLE_EQ(num(valueOf(v, "spid", "G2", "xssl")), 3);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "spid", "G2", "thsl")), 1);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "spid", "G2", "zsl")), 2);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "spid", "G2", "zje")), 40);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "spid", "G1", "lr")), 40);
    ASSERT_EQ(p().Select_Splxxshz(db(), msg, kMar1, kMar31, "", "", v), 0) << msg.toStdString();
    EXPECT_DOUBLE_EQ(num(valueOf(v, "lxid", "00000004", "thje")), 20);
    // This period reaches into April, so CK3 counts too: 120 + 60 - 20 + 20 = 180.
    ASSERT_EQ(p().Select_KhXshz(db(), msg, "2024-03-01", "2024-04-30", "", "", v), 0) << msg.toStdString();
    EXPECT_DOUBLE_EQ(num(valueOf(v, "khid", "K1", "zje")), 180);
    ASSERT_EQ(p().Select_YgXshz(db(), msg, kMar1, kMar31, "", "", v), 0) << msg.toStdString();
    // Among the sales only CK1 names 张三; the G2 sales have no employee and must not be added to
    // his 120.
    EXPECT_DOUBLE_EQ(num(valueOf(v, "ygmc", "张三", "xsje")), 120);

    ASSERT_EQ(p().Select_Sphz(db(), msg, kMar1, kMar31, "", "", v), 0) << msg.toStdString();
    // Three units of G1 were received and one went back, so the net value is (3 - 1) × 80 = 160.
    EXPECT_DOUBLE_EQ(num(valueOf(v, "spid", "G1", "jhsl")), 3);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "spid", "G1", "thsl")), 1);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "spid", "G1", "zje")), 160);
    ASSERT_EQ(p().Select_Ghshz(db(), msg, kMar1, kMar31, "", "", v), 0) << msg.toStdString();
    EXPECT_DOUBLE_EQ(num(valueOf(v, "ghsid", "S1", "zsl")), 2);
    ASSERT_EQ(p().Select_Splxhz(db(), msg, kMar1, kMar31, "", "", v), 0) << msg.toStdString();
    // jhje is the purchase amount before returns, 3 × 80 = 240, where the net figure would be 160.
    EXPECT_DOUBLE_EQ(num(valueOf(v, "lxid", "00000003", "jhje")), 240);

    // every day of the period has its row
    const QDateTime d5(QDate(2024, 3, 5), QTime(0, 0)), d7(QDate(2024, 3, 7), QTime(0, 0));
    ASSERT_EQ(p().Select_Xsrb(db(), msg, d5, d7, "", "", v), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "rq"), (QStringList{"2024-03-05", "2024-03-06", "2024-03-07"}));
    EXPECT_DOUBLE_EQ(num(valueOf(v, "rq", "2024-03-05", "xsje")), 120);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "rq", "2024-03-05", "xslr")), 40);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "rq", "2024-03-05", "qkje")), 20);
    // The one document of 7 March is a return, so the day's quantity is negative.
    EXPECT_DOUBLE_EQ(num(valueOf(v, "rq", "2024-03-07", "xssl")), -1);
    // The period starts and ends inside a month or at its end, yet each month it touches gets a
    // row, including February without a sale. March nets to 120 + 60 - 20 = 160.
    ASSERT_EQ(p().Select_Xsyb(db(), msg, QDateTime(QDate(2024, 2, 15), QTime(0, 0)), QDateTime(QDate(2024, 4, 30), QTime(0, 0)), "admin", "", v), 0);
    EXPECT_EQ(column(v, "rq"), (QStringList{"2024-02", "2024-03", "2024-04"}));
    EXPECT_DOUBLE_EQ(num(valueOf(v, "rq", "2024-02", "xsje")), 0);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "rq", "2024-03", "ysje")), 160);
    // An operator without documents brings the day's sales to 0.
    ASSERT_EQ(p().Select_Xsrb(db(), msg, d5, d7, "nobody", "", v), 0);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "rq", "2024-03-05", "xsje")), 0);

    // party accounts: balance = due − paid − discount
    ASSERT_EQ(p().Select_Khzw(db(), msg, "", "", "客户", "", v), 0) << msg.toStdString();
    // Empty dates set no period, so the April sale is included: 180 due against 100 + 60 - 20 + 20
    // = 160 paid leaves 20.
    EXPECT_DOUBLE_EQ(num(valueOf(v, "C_id", "K1", "YS")), 180);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "C_id", "K1", "je")), 20);
    ASSERT_EQ(p().Select_Ghszw(db(), msg, kMar1, kMar31, "", "", v), 0) << msg.toStdString();
    // 40 is still open on RK1 and nothing on CT1, whose -80 due and -80 paid cancel out.
    EXPECT_DOUBLE_EQ(num(valueOf(v, "Provide_id", "S1", "je")), 40);
    ASSERT_EQ(p().Select_Ghszw_mx(db(), msg, kMar1, kMar31, "ghsj", v), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "id"), (QStringList{"CT1", "RK1"}));
    EXPECT_DOUBLE_EQ(num(valueOf(v, "id", "RK1", "qk")), 40);
}

TEST_P(UncalledMethods, StockQueriesFollowTheInStockRule)
{
    tp::OleVariant v;
    // A serial number is in stock while its receipt row has T_SL above 0. SN2 and SN3 came in with
    // the same document but have 0 there.
    ASSERT_EQ(p().Select_kcch(db(), msg, "G1", "主仓库", v), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "ch"), QStringList{"SN1"});
    ASSERT_EQ(p().Select_kcch(db(), msg, "G1", "分仓", v), 0);
    EXPECT_TRUE(column(v, "ch").isEmpty());
    // SN2 can be returned because its sale row still has T_SL 1.
    ASSERT_EQ(p().Select_Thch(db(), msg, "G1", v), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "ch"), QStringList{"SN2"});
    // SN3 is the unit booked out by the loss report BS1, so it is the one a gain can bring back.
    ASSERT_EQ(p().Select_bych(db(), msg, "G1", v), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "ch"), QStringList{"SN3"});

    // G2 has 5 in stock, above its P_StockUp of 1. G1 has 3 + 1 = 4 over both warehouses, below
    // its P_StockDown of 5. G3 and G4 have no limits set and must not appear.
    ASSERT_EQ(p().Select_KcBj(db(), msg, 0, "", v), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "P_ID"), (QStringList{"G2", "G1"}));
    EXPECT_EQ(column(v, "lx"), (QStringList{"超出上限", "超出下限"}));
    ASSERT_EQ(p().Select_KcBj(db(), msg, 2, "nova", v), 0);
    EXPECT_EQ(column(v, "P_ID"), QStringList{"G1"});

    ASSERT_EQ(p().Select_KcCx(db(), msg, criteria({{"W_Name", "所有仓库"}}), v, 0), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "P_ID"), (QStringList{"G1", "G2"}));
    // 所有仓库 stands for no warehouse filter, so G1 becomes one row with 3 + 1 = 4 pieces at the
    // weighted cost (3 × 80 + 1 × 90) / 4 = 82.5.
    EXPECT_DOUBLE_EQ(num(valueOf(v, "P_ID", "G1", "zsl")), 4);
    EXPECT_DOUBLE_EQ(num(valueOf(v, "P_ID", "G1", "cb")), 82.5);
    // The two criteria apply together: 分仓 holds G1 alone, which is in another category.
    ASSERT_EQ(p().Select_KcCx(db(), msg, criteria({{"W_Name", "分仓"}, {"splx", "00000004"}}), v, 0), 0);
    EXPECT_TRUE(column(v, "P_ID").isEmpty());
    ASSERT_EQ(p().Select_KcCx_Hz(db(), msg, "主仓库", "", v), 0) << msg.toStdString();
    EXPECT_DOUBLE_EQ(num(valueOf(v, "lxid", "00000004", "zsl")), 5);

    // The search ignores case, so "sn" fits all three serial numbers; the in-stock rule leaves
    // SN1.
    ASSERT_EQ(p().Select_KcCx_CH(db(), msg, criteria({{"str", "sn"}}), v, 0), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "ch"), QStringList{"SN1"});
    EXPECT_GT(num(valueOf(v, "ch", "SN1", "zl")), 1);

    // A transfer has two rows under one number: -2 leaving 主仓库 and +2 entering 分仓.
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, ch, W_Name, w_name_kcdb, Date_Time, Personnel_Name) values "
             "('DB1',7,'调拔出库','G2',10,-2,1,10,0,'','主仓库','分仓','2024-03-11 09:00:00','张三'),"
             "('DB1',8,'调拔入库','G2',10,2,1,10,2,'','分仓','分仓','2024-03-11 09:00:00','张三')");
    // The report must show the transfer once with 2 pieces; adding both rows would give 0, and
    // listing both would give DB1 twice.
    ASSERT_EQ(p().Select_KcDb(db(), msg, criteria({{"rq1", kMar1}, {"rq2", kMar31}, {"w_name_kcdb", "分仓"}}), v), 0) << msg.toStdString();
    EXPECT_EQ(column(v, "id"), QStringList{"DB1"});
    EXPECT_DOUBLE_EQ(num(valueOf(v, "id", "DB1", "zsl")), 2);
    // Criteria without dates are accepted, and the employee filter alone empties the list.
    ASSERT_EQ(p().Select_KcDb(db(), msg, criteria({{"Personnel_Name", "李四"}}), v), 0);
    EXPECT_TRUE(column(v, "id").isEmpty());
}

TEST_P(UncalledMethods, PrintRequestsAreNotServed)
{
    tp::OleVariant dj, mx;
    EXPECT_NE(p().BluetoothPrint_Cgdd(db(), msg, dj, mx, "CD1"), 0);
    // The whole text is compared because the refusal must name the method that was called.
    EXPECT_EQ(msg, "服务器未提供该功能：BluetoothPrint_Cgdd");
    EXPECT_NE(p().Print_Cgdd(db(), "CD1"), 0);
    // every other method of the family has a server side
    for (const tp::MethodDef& d : tp::methodTable()) {
        // Methods of other families are skipped; this test is about the uncalled ones.
        if (d.family != tp::MethodFamily::Uncalled) continue;
        const QString name = QLatin1String(d.name);
        const bool print = name.startsWith("Print_") || name.startsWith("BluetoothPrint_");
        // Works in both directions: a method that does not print must have a handler in the
        // registry, and a printing one must have none. Adding a handler for a print method
        // therefore means changing this test.
        EXPECT_EQ(srv::MethodRegistry::instance().find(name) != nullptr, !print) << d.name;
    }
}
