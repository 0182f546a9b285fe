// Who may move a repair order, against a server in the test process on each engine, through the
// session the program's start-up leaves and the lists' checked move: each stage's move, change and
// cancel pass for an operator holding exactly the stage's item and are refused, the order left as
// it was, for one holding another stage's item only (the intake cannot settle an order); the
// masters' statements likewise; a settlement names an account and stays within the largest entry.
#include "RepairOrder.h"
#include "repair_test_support.h"

#include "protocol/Rights.h"
#include "protocol/StatementsRepair.h"
#include "server_access/U_Public_Net.h"

#include <gtest/gtest.h>

using namespace repairtest;

namespace {

namespace R = tp::Rights;
namespace S = tp::Statements::repair;
using repair::Column;

// Calls the repair statements directly, with no list or dialog between, under operators who each
// hold a single right. The fixture creates one such operator per right, and handOverTo switches
// the session among them before a call. stageCases() supplies the walk through the stages: refused
// for the neighbour, then move, change and cancel for the holder, with the state read back after
// the moves. The other tests do the same for the master tables and then check limits on amounts
// that apply even to an operator with the right.
QList<Column> stageTexts(const QStringList& names, const QStringList& values)
{
    QList<Column> out;
    // Names and values are paired by position. value() gives an empty text past the end, so a
    // value list that is too short yields blank columns instead of an access out of range.
    for (int i = 0; i < names.size(); ++i) out << Column::text(names.at(i), values.value(i));
    return out;
}

tp::Currency amount(double v) { return tp::Currency::fromDouble(v); }

// One stage of an order's way. The move leads from one state to the other, the change keeps the
// second state, and the cancel leads back, writing the cleared columns. The holder has the stage's
// own right, while the neighbour has a valid right of a different stage, so a refusal cannot come
// from having no rights at all.
struct StageCase {
    const char* what;
    const tp::Statements::Statement *move, *change, *cancel;
    R::Item holder, neighbour;
    int route, from, to;
    QList<Column> columns;
    QList<Column> cleared;
};

// Built on each call because the columns carry today's date. Every entry starts in the state its
// stage expects, on a route that has the stage: the estimate begins at registered on route 2, for
// example, while the return begins at sent on route 1. The two settlements differ in route,
// starting state and the extra column of the in-shop one.
QList<StageCase> stageCases()
{
    const QString d = today();
    return {
        {"send", &S::send, &S::sendChange, &S::sendCancel, R::RepairToFactory, R::RepairIntake, 0, repair::Registered, repair::Sent,
         stageTexts(repair::SendGroup.texts, {d, "华强维修站", "钱七", "0755-1", "深南路", "李四", "屏碎"}), repair::SendGroup.cleared()},
        {"return", &S::returned, &S::returnedChange, &S::returnedCancel, R::RepairFromFactory, R::RepairToFactory, 1, repair::Sent,
         repair::Back,
         {Column::text("Wxjl_Fh_Fhrq", d), Column::text("Wxjl_Fh_jbr", "李四"), Column::money("Wxjl_Fh_je", amount(120)),
          Column::money("Wxjl_Fh_cb", amount(80)), Column::text("Wxjl_Fh_wxcs", "换屏"), Column::text("Wxjl_Fh_ch", "")},
         repair::ReturnGroup.cleared()},
        {"estimate", &S::estimate, &S::estimateChange, &S::estimateCancel, R::RepairEstimate, R::RepairIntake, 2, repair::Registered,
         repair::Estimated,
         {Column::text("Wxjl_Gj_Gjrq", d), Column::text("Wxjl_Gj_Gjjbr", "李四"), Column::text("Wxjl_Gj_bz", ""),
          Column::text("Wxjl_Gj_Wxxm", "换屏;"), Column::money("Wxjl_Gj_Cb", amount(50)), Column::money("Wxjl_Gj_Je", amount(150))},
         repair::EstimateGroup.cleared()},
        {"completion", &S::completion, &S::completionChange, &S::completionCancel, R::RepairDone, R::RepairDispatch, 2,
         repair::Dispatched, repair::Completed,
         {Column::text("Wxjl_Wg_Wgrq", d), Column::text("Wxjl_Wg_Wgjbr", "王五"), Column::text("Wxjl_Wg_bz", ""),
          Column::money("Wxjl_Wg_cb", amount(50)), Column::money("Wxjl_Wg_je", amount(150))},
         repair::CompletionGroup.cleared()},
        {"pickup", &S::pickup, &S::pickupChange, &S::pickupCancel, R::RepairPickup, R::RepairIntake, 0, repair::Back, repair::Settled,
         {Column::text("Wxjl_Qj_Qjrq", d), Column::text("Wxjl_Qj_jbr", "李四"), Column::money("Wxjl_Qj_je", amount(5000)),
          Column::text("Wxjl_Qj_Fkfs", "现金"), Column::text("Wxjl_Qj_bz", "")},
         repair::PickupGroup.cleared()},
        {"shop pickup", &S::shopPickup, &S::shopPickupChange, &S::shopPickupCancel, R::RepairPickup, R::RepairDone, 2, repair::Completed,
         repair::Settled,
         {Column::text("Wxjl_Qj_Qjrq", d), Column::text("Wxjl_Qj_jbr", "李四"), Column::money("Wxjl_Qj_je", amount(150)),
          Column::text("Wxjl_Qj_Fkfs", "现金"), Column::text("Wxjl_Qj_bz", ""), Column::money("Wxjl_Qj_Ygtc", amount(15))},
         repair::ShopPickupGroup.cleared()},
    };
}

class RepairWriteRights : public Shop {
protected:
    void seed() override
    {
        Shop::seed();
        ts->exec("insert into Wxd (Wxd_ID, Wxd_Mc) values ('D1', '华强维修站')");
        ts->exec("insert into Wxxm (Wxxm_ID, Wxxm_Mc, Wxxm_Cb, Wxxm_dj, Wxxm_zt) values ('X1', '换屏', 50, 150, 0)");
        // Gives each right an operator who holds nothing else. The login comes from user(), so a
        // test finds the operator from the right alone; an item numbered 5 would give wx8_5.
        for (const R::Item item : {R::RepairIntake, R::RepairToFactory, R::RepairFromFactory, R::RepairEstimate, R::RepairDispatch,
                                   R::RepairDone, R::RepairPickup, R::RepairItems, R::RepairPoints})
            addOperatorHolding(QStringLiteral("R%1").arg(item.item), user(item), {item});
    }
    static QString user(R::Item item) { return QStringLiteral("wx8_%1").arg(item.item); }
    // Looks at the latest message only, so older texts do no harm. The test for an empty list
    // comes first because last() must not be called on one.
    bool refused() const { return !boxes.texts().isEmpty() && boxes.texts().last().contains(QStringLiteral("您没有权限操作该功能！")); }
};

TEST_P(RepairWriteRights, EachStageMovesOnlyUnderItsOwnItem)
{
    int n = 0;
    for (const StageCase& c : stageCases()) {
        SCOPED_TRACE(c.what);
        // A fresh order for each stage keeps a failed case from spoiling the next. The six cases
        // use WS1 to WS6, clear of the WS9 and WS10 below.
        const QString id = QStringLiteral("WS%1").arg(++n);
        order(id, c.route, c.from);
        const QList<int> routes{c.route};

        handOverTo(user(c.neighbour));
        boxes.clear();
        // Shown carries what the caller believes about the order: its number, its state and the
        // routes allowed. All of it is correct here, which leaves the missing right as the reason
        // for the failure.
        EXPECT_EQ(repair::move(*c.move, repair::Shown{id, c.from, routes}, c.to, c.columns), repair::Moved::Failed);
        EXPECT_TRUE(refused()) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(stateOf(id), c.from);

        handOverTo(user(c.holder));
        boxes.clear();
        ASSERT_EQ(repair::move(*c.move, repair::Shown{id, c.from, routes}, c.to, c.columns), repair::Moved::Done)
            << boxes.texts().join('|').toStdString();
        // Start and target state are the same: a change rewrites the stage's columns and does not
        // move the order.
        EXPECT_EQ(repair::move(*c.change, repair::Shown{id, c.to, routes}, c.to, c.columns), repair::Moved::Done);
        // the neighbour cannot undo it either
        handOverTo(user(c.neighbour));
        EXPECT_EQ(repair::move(*c.cancel, repair::Shown{id, c.to, routes}, c.from, c.cleared), repair::Moved::Failed);
        EXPECT_EQ(stateOf(id), c.to);
        handOverTo(user(c.holder));
        // Drops the refusal just raised for the neighbour, so the empty list checked at the end
        // speaks for the holder's cancel alone.
        boxes.clear();
        EXPECT_EQ(repair::move(*c.cancel, repair::Shown{id, c.to, routes}, c.from, c.cleared), repair::Moved::Done);
        EXPECT_EQ(stateOf(id), c.from);
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }

    // the dispatch's own values, once the server has moved the order, and their cancel after the undo
    order("WS9", 2, repair::Dispatched);
    const QList<Column> dispatch{Column::text("Wxjl_Pg_rq", today()), Column::text("Wxjl_Pg_Yg", "王五"), Column::text("Wxjl_Pg_bz", "")};
    handOverTo(user(R::RepairDone));
    EXPECT_EQ(repair::move(S::dispatch, repair::Shown{"WS9", repair::Dispatched, {2}}, repair::Dispatched, dispatch), repair::Moved::Failed);
    handOverTo(user(R::RepairDispatch));
    EXPECT_EQ(repair::move(S::dispatch, repair::Shown{"WS9", repair::Dispatched, {2}}, repair::Dispatched, dispatch), repair::Moved::Done);
    // Stands in for the undo that takes the order back to estimated, which is state 4. The cancel
    // clears the dispatch columns from there and again keeps the state.
    ts->exec("update Wxjl set Wxjl_Khwxzt = 4 where Wxjl_ID = 'WS9'");
    EXPECT_EQ(repair::move(S::dispatchCancel, repair::Shown{"WS9", repair::Estimated, {2}}, repair::Estimated, repair::DispatchGroup.cleared()),
              repair::Moved::Done);
    EXPECT_EQ(col("WS9", "Wxjl_Pg_Yg"), "");

    // the intake's delete is the intake's
    order("WS10", 0, repair::Registered);
    handOverTo(user(R::RepairPickup));
    EXPECT_EQ(repair::removeIntake("WS10"), repair::Moved::Failed);
    EXPECT_EQ(stateOf("WS10"), repair::Registered);
    handOverTo(user(R::RepairIntake));
    EXPECT_EQ(repair::removeIntake("WS10"), repair::Moved::Done);
}

TEST_P(RepairWriteRights, TheMastersAreTheirListsAndTheDialogsThatUseThem)
{
    // A right may cover one statement on a table and not another: the sending right may add a
    // point, since its dialog offers that, but is refused when it changes one.
    const struct {
        const tp::Statements::Statement& statement;
        // Bound by position, so the order follows the statement's parameters; the point's number
        // comes first when adding and last when changing.
        QList<QVariant> values;
        QList<R::Item> holders;
        R::Item neighbour;
    } cases[] = {
        {S::itemSwitch, {true, QStringLiteral("X1")}, {R::RepairItems, R::RepairEstimate}, R::RepairPoints},
        {S::pointAdd, {QStringLiteral("D2"), QStringLiteral("东门维修站"), QStringLiteral("DMWXZ"), QString(), QString(), QString(), QString()},
         {R::RepairPoints, R::RepairToFactory}, R::RepairItems},
        {S::pointChange, {QStringLiteral("华强维修站"), QStringLiteral("HQWXZ"), QString(), QString(), QString(), QString(), QStringLiteral("D1")},
         {R::RepairPoints}, R::RepairToFactory},
        {S::smsTemplate, {true, QStringLiteral("您的手机已修好")}, {R::RepairFromFactory, R::RepairDone}, R::RepairPickup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement.name);
        handOverTo(user(c.neighbour));
        boxes.clear();
        EXPECT_FALSE(U_Public::Exec_SQL(c.statement, c.values));
        EXPECT_TRUE(refused()) << boxes.texts().join('|').toStdString();
        for (const R::Item holder : c.holders) {
            handOverTo(user(holder));
            boxes.clear();
            // The add runs once for each of its holders with the same number D2, so the row of the
            // previous round has to go first. For the other statements this removes nothing they
            // use.
            ts->exec("delete from Wxd where Wxd_ID = 'D2'");
            EXPECT_TRUE(U_Public::Exec_SQL(c.statement, c.values)) << boxes.texts().join('|').toStdString();
        }
    }
    // Read after all rounds, to show that the accepted calls really wrote. The item's switch ran
    // twice with true and still ends at 1, so it sets the value and does not toggle it.
    EXPECT_EQ(one("select Wxxm_zt from Wxxm where Wxxm_ID = 'X1'").toInt(), 1);
    EXPECT_EQ(one("select Wxd_Mcjm from Wxd where Wxd_ID = 'D1'").toString(), "HQWXZ");
    EXPECT_EQ(one("select khwx_nr from SMS_SYS").toString(), "您的手机已修好");
}

// A settlement's amount names an account that exists, unless it is 0, and stays within the largest
// entry; a return's amounts are not below 0.
TEST_P(RepairWriteRights, ASettlementNamesItsAccountAndKeepsWithinTheLimits)
{
    order("WS1", 0, repair::Back);
    handOverTo(user(R::RepairPickup));
    const repair::Shown shown{"WS1", repair::Back, repair::PointRoutes};
    // Builds the settlement's columns with only account and amount open, so each case below
    // differs from a valid settlement in nothing else. Inside, the parameter hides the helper
    // function named amount.
    const auto pickup = [](const QString& account, tp::Currency amount) {
        return QList<Column>{Column::text("Wxjl_Qj_Qjrq", today()), Column::text("Wxjl_Qj_jbr", "李四"), Column::money("Wxjl_Qj_je", amount),
                             Column::text("Wxjl_Qj_Fkfs", account), Column::text("Wxjl_Qj_bz", "")};
    };
    // Each case breaks one rule: the first two have a good amount and a bad account, the last two
    // a good account and a bad amount.
    const struct {
        const char* what;
        QString account;
        tp::Currency amount;
    } refusedCases[] = {
        {"no account", QString(), amount(5000)},
        {"an account that does not exist", QStringLiteral("保险箱"), amount(5000)},
        {"past the largest entry", QStringLiteral("现金"), tp::Currency::fromInt(1000000000)},
        {"below 0", QStringLiteral("现金"), amount(-1)},
    };
    for (const auto& c : refusedCases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        EXPECT_EQ(repair::move(S::pickup, shown, repair::Settled, pickup(c.account, c.amount)), repair::Moved::Failed);
        EXPECT_EQ(boxes.count(), 1);
        // The order must still be waiting for its settlement, or the next case would fail on the
        // state and not on its own rule.
        EXPECT_EQ(stateOf("WS1"), repair::Back);
    }
    // With an amount of 0 no account is needed. This accepted case stands last because it moves
    // the order on to settled.
    EXPECT_EQ(repair::move(S::pickup, shown, repair::Settled, pickup(QString(), tp::Currency())), repair::Moved::Done);

    order("WS2", 0, repair::Sent);
    handOverTo(user(R::RepairFromFactory));
    boxes.clear();
    // The operator holds the return's right and the cost of 80 is valid, so the amount of -120 is
    // what has to stop it, with one message and the order left as sent.
    EXPECT_EQ(repair::move(S::returned, repair::Shown{"WS2", repair::Sent, repair::PointRoutes}, repair::Back,
                           {Column::text("Wxjl_Fh_Fhrq", today()), Column::text("Wxjl_Fh_jbr", "李四"), Column::money("Wxjl_Fh_je", amount(-120)),
                            Column::money("Wxjl_Fh_cb", amount(80)), Column::text("Wxjl_Fh_wxcs", ""), Column::text("Wxjl_Fh_ch", "")}),
              repair::Moved::Failed);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(stateOf("WS2"), repair::Sent);
}

INSTANTIATE_TEST_SUITE_P(Engines, RepairWriteRights, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
