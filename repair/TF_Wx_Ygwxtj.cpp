/*
 * Runs two queries over one shared filter: settled in-shop orders within the pickup period,
 * narrowed by technician and, without the all-branches right, to the user's own branch. One result
 * is grouped per technician, the other lists the orders, and each fills the dataset of its own
 * tab. The constructor sets up the criteria, scopes and grids that runQuery relies on, so the
 * order of tabs and of combo entries matters.
 */
#include "TF_Wx_Ygwxtj.h"

#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>

namespace {

using F = FooterValueType;
using K = ColumnKind;

} // namespace

TF_Wx_Ygwxtj::TF_Wx_Ygwxtj(QWidget* parent) : TRepairList([] {
    Setup s = listSetup(QStringLiteral("F_Wx_Ygwxtj"), QStringLiteral("员工维修统计"));
    s.criteria = Dates;
    s.dateLabel = QStringLiteral("结算日期：");
    return s;
}(), parent)
{
    QStringList names{QStringLiteral("所有员工")};
    {
        // This combo is never shown; it only lets Load_Ygxx supply the names, which are copied out
        // before it goes away at the end of the block.
        QComboBox employees;
        U_Public::Load_Ygxx(&employees, 0);
        for (int i = 0; i < employees.count(); ++i) names << employees.itemText(i);
    }
    AdvComboBox_Yg = addComboCriterion("AdvComboBox_Yg", QStringLiteral("维修员工："), names);

    repair::Scope settled;
    settled.routes = repair::ShopRoutes;
    settled.states = {{repair::Settled, QStringLiteral("已取机")}};
    settled.periodColumn = QStringLiteral("Wxjl_Qj_Qjrq");
    // The scopes are added in the order of the Tab enum, summary 0 and detail 1, because runQuery
    // picks its datasets by those numbers.
    DBGridEh1 = grid(addScope(QStringLiteral("员工维修汇总"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Hz"), settled));
    DBGridEh1->setColumns({{"Wxjl_Pg_Yg", "维修员工"}, {"cs", "维修次数", 0, F::Sum}, {"Wxjl_Wg_cb", "维修成本", 0, F::Sum, {}, K::Money},
                           {"Wxjl_Wg_je", "维修金额", 0, F::Sum, {}, K::Money}, {"Wxjl_Qj_Ygtc", "提成金额", 0, F::Sum, {}, K::Money}});
    DBGridEh2 = grid(addScope(QStringLiteral("员工维修明细"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Mx"), settled));
    DBGridEh2->setColumns({{"Wxjl_ID", "维修单号", 0, F::StaticText, "记录数："}, {"Wxjl_jrrq", "登记日期", 0, F::Count},
                           {"Wxjl_Qj_Qjrq", "结算日期"}, {"Wxjl_Pg_Yg", "维修员工"},
                           {"Wxjl_Wg_cb", "维修成本", 0, F::Sum, {}, K::Money}, {"Wxjl_Qj_je", "结算金额", 0, F::Sum, {}, K::Money},
                           {"Wxjl_Gj_Wxxm", "维修项目"}, {"Wxjl_Qj_bz", "结算备注"}});
    finishSetup();
}

void TF_Wx_Ygwxtj::runQuery(int)
{
    QString where = QStringLiteral(" from Wxjl where Wxjl_Khwxzt = %1 and Wxjl_Wxzt = %2").arg(int(repair::Settled)).arg(int(repair::InShop));
    where += periodFilter(QStringLiteral("Wxjl_Qj_Qjrq"));
    // Entry 0 stands for all employees and adds no filter; from entry 1 on, the shown name itself
    // is compared with the order's technician.
    if (AdvComboBox_Yg->currentIndex() > 0) where += QStringLiteral(" and Wxjl_Pg_Yg = ") + U_Public::QuotedStr(AdvComboBox_Yg->currentText());
    if (!U_Public::HasRight(tp::Rights::RepairAllBranches)) where += QStringLiteral(" and Chain_ID = ") + U_Public::QuotedStr(U_Public::Chain_ID);
    // an order without a technician counts under the empty name, stored empty or null alike
    U_Public::Select_SQL(QStringLiteral("select coalesce(Wxjl_Pg_Yg, '') as Wxjl_Pg_Yg, count(*) as cs, sum(Wxjl_Wg_cb) as Wxjl_Wg_cb, "
                                        "sum(Wxjl_Wg_je) as Wxjl_Wg_je, sum(Wxjl_Qj_Ygtc) as Wxjl_Qj_Ygtc") +
                             where + QStringLiteral(" group by coalesce(Wxjl_Pg_Yg, '')"),
                         *dataSet(SummaryTab));
    // The detail carries the settled Wxjl_Qj_je while the summary adds up Wxjl_Wg_je, so the two
    // footers need not agree. Wxjl_Qj_jbr and Wxjl_Khwxzt are fetched without a grid column.
    U_Public::Select_SQL(QStringLiteral("select Wxjl_ID, Wxjl_jrrq, Wxjl_Qj_Qjrq, Wxjl_Pg_Yg, Wxjl_Wg_cb, Wxjl_Qj_je, Wxjl_Gj_Wxxm, Wxjl_Qj_jbr, "
                                        "Wxjl_Qj_bz, Wxjl_Khwxzt") +
                             where,
                         *dataSet(DetailTab));
}
