/*
 * Declares the fixed select statements that may run before an operator has logged in. Each
 * accessor builds its Statement as a function-local static on the first call and returns a
 * reference, so the address stays the same while the program runs. reads() gathers those addresses
 * into one list, and a program gets the words to send by passing an accessor's result to text().
 */
#include "StatementsLogin.h"

namespace tp::Statements::login {

namespace {

constexpr const char* kLogIn = "before log-in: the log-in dialog lists whom it can log in";
constexpr const char* kStartup = "before log-in: the start-up's settings, no secret among them";

} // namespace

const Statement& backOfficeOperators()
{
    static const Statement s{.name = "login.backOfficeOperators",
                             .shape = "select U_Name, Chain_ID, Chain_Name from Users where U_Ht<>0",
                             .right = Right{.open = kLogIn}};
    return s;
}

const Statement& tillOperators()
{
    static const Statement s{.name = "login.tillOperators",
                             .shape = "select U_Name, id, Chain_ID, Chain_Name from Users where U_Qt<>0 order by id",
                             .right = Right{.open = kLogIn}};
    return s;
}

const Statement& startupOptions()
{
    // The columns are spelled out so that IC_MM, the card password that members.cardSettings
    // writes to this same table, is not sent before log-in. With "select *" it would be.
    static const Statement s{.name = "login.startupOptions",
                             .shape = "select PurchasePrice_TS, P_MinimumPrice_TS, Fkc, CK_TS, SMS_TX, Setup_ygxx, Setup_Kcdb, Setup_Kcdb_Cbj, "
                                      "Setup_Mrkh, Tm_lx, Setup_Xyed, Setup_JhdPrint, Setup_XsdPrint, SPid, MemberID, IC, IC_LX, IC_DK "
                                      "from Sys_Setup",
                             .right = Right{.open = kStartup}};
    return s;
}

const Statement& company()
{
    static const Statement s{.name = "login.company", .shape = "select * from Company", .right = Right{.open = kStartup}};
    return s;
}

const Statement& reportPhone()
{
    static const Statement s{.name = "login.reportPhone", .shape = "select tel from Sys_Setup", .right = Right{.open = kStartup}};
    return s;
}

// The three category reads return the same four columns in the same order and differ only in their
// table.
const Statement& goodsCategories()
{
    static const Statement s{.name = "login.goodsCategories", .shape = "select id,Father_Num,Child_Num,NoteName from Part_Class order by id",
                             .right = Right{.open = kStartup}};
    return s;
}

const Statement& customerTypes()
{
    static const Statement s{.name = "login.customerTypes", .shape = "select id,Father_Num,Child_Num,NoteName from Customer_Type order by id",
                             .right = Right{.open = kStartup}};
    return s;
}

const Statement& supplierTypes()
{
    static const Statement s{.name = "login.supplierTypes", .shape = "select id,Father_Num,Child_Num,NoteName from Provide_Type order by id",
                             .right = Right{.open = kStartup}};
    return s;
}

// A new read needs an entry here besides its accessor. The pointers stay valid because they lead
// to statics.
QList<const Statement*> reads()
{
    return {&backOfficeOperators(), &tillOperators(), &startupOptions(), &company(), &reportPhone(),
            &goodsCategories(),     &customerTypes(), &supplierTypes()};
}

} // namespace tp::Statements::login
