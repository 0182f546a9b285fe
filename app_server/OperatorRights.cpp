#include "OperatorRights.h"
#include "Call.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "methods/Cells.h"
#include "protocol/Exception.h"
#include "protocol/Rights.h"
#include <QHash>

namespace srv::rights {

namespace {

// Item n of back-office group g (the numbering the rights catalogue and the forms use: 7.3 is
// "增加会员"); the terminal's log-in.
constexpr Item R(int g, int n) { return {g, n}; }
constexpr Item Till{0, 0};

// ---- conditions on a call's arguments ----------------------------------------------------------

QString headerText(Call& c, const char* packet, const char* field) { return cells::text(c.packet(packet), 0, field); }
qint64 headerInteger(Call& c, const char* packet, const char* field) { return cells::integer(c.packet(packet), 0, field); }

bool goodsAdded(Call& c) { return c.integer("zt") == 0; }
bool goodsChanged(Call& c) { return c.integer("zt") != 0; }
bool memberAdded(Call& c) { return c.integer("zt") == 0; }
bool memberChanged(Call& c) { return c.integer("zt") != 0; }
bool expenseAdded(Call& c) { return headerInteger(c, "v1", "zt") == 0 && headerInteger(c, "v1", "add") == 0; }
bool expenseChanged(Call& c) { return headerInteger(c, "v1", "zt") == 0 && headerInteger(c, "v1", "add") != 0; }
bool incomeAdded(Call& c) { return headerInteger(c, "v1", "zt") != 0 && headerInteger(c, "v1", "add") == 0; }
bool incomeChanged(Call& c) { return headerInteger(c, "v1", "zt") != 0 && headerInteger(c, "v1", "add") != 0; }
bool expenseName(Call& c) { return c.str("zt") != QStringLiteral("收入"); }
bool incomeName(Call& c) { return c.str("zt") == QStringLiteral("收入"); }
bool entryChanged(Call& c) { return !headerText(c, "v1", "t_id").trimmed().isEmpty(); }

// ---- the methods --------------------------------------------------------------------------------

// A method needs, for every row of it whose condition holds (a row without one always holds), one
// of the row's items: the items under which the forms that call it open it or its command.
struct MethodGate {
    const char* method;
    QList<Item> anyOf;
    bool (*when)(Call&) = nullptr;
};

const QList<MethodGate>& methodGates()
{
    static const QList<MethodGate> gates{
        // members: the member centre's commands and the member forms
        {"Update_hyxx", {R(7, 3), R(7, 6)}, memberAdded}, // add a member, import members
        {"Update_hyxx", {R(7, 4)}, memberChanged},        // change a member
        {"Delete_hyxx", {R(7, 5)}},
        {"Delete_Hyxx_Pl", {R(7, 5)}},
        {"Update_hylx", {R(7, 1)}}, // member types, also on the member centre's page
        {"Delete_hylx", {R(7, 1)}},
        {"hyxx_hycz", {R(7, 7)}},      // top-up from the member centre and from the stored-value form
        {"Update_Hyjf_BD", {R(7, 8)}}, // points management
        {"Update_Hyhk", {R(7, 9)}},    // card change
        // money: the expense and income lists, their records and names; cash and bank
        {"Update_Money_FyZc", {R(5, 1)}, expenseAdded},
        {"Update_Money_FyZc", {R(5, 5)}, expenseChanged},
        {"Update_Money_FyZc", {R(5, 2)}, incomeAdded},
        {"Update_Money_FyZc", {R(5, 7)}, incomeChanged},
        {"Update_Money_FyZc_Mc", {R(5, 1)}, expenseName}, // the names open only from the records' dialogs
        {"Update_Money_FyZc_Mc", {R(5, 2)}, incomeName},
        {"Update_Money_XjYh", {R(5, 3)}},
        {"Update_Money_XjYh", {R(5, 9)}, entryChanged},
        {"Update_Money_XjYh_zz", {R(5, 3)}},
        {"Update_Money_XjYh_zz", {R(5, 9)}, entryChanged},
        {"Update_Settlement", {R(1, 21)}}, // settlement methods and their opening balances
        // goods: the goods list and its dialog (adding also from the incoming documents' picker)
        {"Update_Spxx", {R(1, 2)}, goodsAdded},
        {"Update_Spxx", {R(1, 3)}, goodsChanged},
        {"Update_Spxx_Pl", {R(1, 6)}}, // the goods import
        {"Delete_Spxx", {R(1, 4)}},
        {"Delete_Spxx_Pl", {R(1, 4)}},
        {"jy_Spxx", {R(1, 1)}},          // the list's own commands: disable, move, change the code
        {"Update_Spxx_lb", {R(1, 1)}},
        {"Update_ChangeSpid", {R(1, 1)}},
        {"Spxx_Qcjz", {R(1, 20)}}, // opening stock
        // customers and suppliers: deleting and moving in their lists (a picker adds and changes them
        // on the spot, under no item)
        {"Delete_KHxx", {R(1, 8)}},
        {"Delete_Khxx_Pl", {R(1, 8)}},
        {"Update_Khxx_lb", {R(1, 8)}},
        {"Delete_Ghsxx", {R(1, 7)}},
        {"Delete_Ghsxx_Pl", {R(1, 7)}},
        {"Update_Ghsxx_lb", {R(1, 7)}},
        {"Update_Ware", {R(1, 9)}},
        {"Delete_Ware", {R(1, 9)}},
        {"Update_Chain", {R(1, 22)}},
        {"Update_Company", {R(1, 15)}},
        // promotions
        {"Update_cxsptj", {R(3, 20)}},
        {"Update_Pltj", {R(3, 20)}},
        {"Update_cxfa_m1s1", {R(3, 20)}},
        {"Delete_M1s1", {R(3, 20)}},
        // no form calls these; each needs the item of the same command on the forms
        {"Delete_cgdd", {R(2, 13)}},
        {"Delete_xsdd", {R(3, 16)}},
        {"jy_Khxx", {R(1, 8)}},
        {"Delete_ygxx", {R(1, 10)}},
        {"Update_Image", {R(1, 3)}},
        {"Clear_Image", {R(1, 3)}},
        {"Update_User", {R(1, 11)}},       // operators, their warehouses and rights
        {"Delete_User", {R(1, 11)}},
        {"Update_User_qx", {R(1, 11)}},
        // repair
        {"Update_Wxjldj", {R(8, 1)}},         // intake, from the intake list
        {"Update_Wxxm", {R(8, 8), R(8, 4)}},  // repair items; the estimate's item picker is the same list
        {"Update_WxPj", {R(8, 5)}},           // dispatch with its parts
        {"Delete_WxPj", {R(8, 5)}},           // its undo
        // stock cost of the stock overview
        {"Update_ChangeCB", {R(6, 5)}},
        // sales: the posting rights of the document forms (without them only a temporary save)
        {"Save_PfXs", {R(3, 9)}},
        {"Save_XsTh", {R(3, 11)}},
        {"Save_Xsdd", {R(3, 15), R(3, 16)}},
        {"Update_Xshh", {R(3, 13)}},
        {"Update_Khjh", {R(3, 33)}},
        {"Update_Khhh", {R(3, 33)}},
        {"Save_JzXs", {R(3, 33)}},
        {"Update_Fjz_Ckd", {R(3, 19)}},
        {"Update_Delete_Ckd", {R(3, 21)}},
        {"Update_Khzw", {R(3, 7)}},
        {"Delete_Skd", {R(3, 6)}}, // from the customer accounts, no item of its own
        // purchasing
        {"Save_cgjh", {R(2, 8)}},
        {"Save_cgth", {R(2, 10)}},
        {"Save_cgdd", {R(2, 12), R(2, 13)}},
        {"Update_Fjz_Rkd", {R(2, 16)}},
        {"Update_Delete_Rkd", {R(2, 17)}},
        {"Update_Ghszw", {R(2, 7)}},
        {"Delete_Fkd", {R(2, 6)}},
        {"Update_GhsJb", {R(2, 23)}},
        // stock
        {"Save_KcBs", {R(4, 2)}},
        {"Save_KcBy", {R(4, 3)}},
        {"Save_KcDb", {R(4, 1), R(4, 22)}}, // a transfer, or its approval
        {"Save_KcPd", {R(4, 5)}},        // posting the count corrects the stock
        {"Update_Kcpd_Temp", {R(4, 4)}}, // the sheet kept unposted
        // the till's sale: only through the terminal's log-in. The terminal's own items (price,
        // rate, sale mode, warehouse, checkout discount) stay the till's test: an off-line sale is
        // uploaded later by whoever is logged in then, not by the cashier whose rights made it.
        {"Save_HyXs", {Till}},
    };
    // a misspelt name would leave its method open without a word: stop at the first call instead
    static const bool checked = [] {
        for (const MethodGate& g : gates)
            if (!tp::findMethod(QString::fromLatin1(g.method)) || QLatin1String(tp::findMethod(QString::fromLatin1(g.method))->name) != QLatin1String(g.method))
                throw std::invalid_argument(std::string("rights gate of a method not in the method table: ") + g.method);
        return true;
    }();
    (void)checked;
    return gates;
}

} // namespace

QString refusal() { return QStringLiteral("您没有权限操作该功能！"); }

Operator::Operator(Database& db, const QString& user, bool atTill) : m_admin(tp::Rights::isAdmin(user)), m_atTill(atTill)
{
    if (m_admin || user.isEmpty()) return;
    QStringList columns;
    for (int qx = 1; qx <= 8; ++qx)
        for (const tp::Rights::Group& g : tp::Rights::catalogue())
            if (g.family == tp::Rights::Family::BackOffice && g.qxEntry == qx) columns << QString(g.column);
    columns << QString(tp::Rights::groups(tp::Rights::Family::Terminal).value(0).column);
    QSqlQuery q = db.exec(QStringLiteral("select %1 from Users where U_Name=?").arg(columns.join(u',')), {user});
    if (!q.next()) return;
    m_known = true;
    for (int i = 0; i < columns.size(); ++i) m_groups << q.value(i).toString();
}

bool Operator::holds(Item i) const
{
    if (m_admin) return true;
    if (!m_known) return false;
    if (i.group == 0) return i.item == 0 ? m_atTill : tp::Rights::granted(m_groups.value(8), i.item);
    return tp::Rights::granted(m_groups.value(i.group - 1), i.item);
}

bool Operator::holdsAny(const QList<Item>& items) const
{
    return std::any_of(items.begin(), items.end(), [this](Item i) { return holds(i); });
}

void checkCall(Call& c)
{
    // every call passes here: the rows of a method are found at once
    static const QHash<QLatin1String, QList<const MethodGate*>> byMethod = [] {
        QHash<QLatin1String, QList<const MethodGate*>> h;
        for (const MethodGate& g : methodGates()) h[QLatin1String(g.method)].append(&g);
        return h;
    }();
    const auto it = byMethod.constFind(QLatin1String(c.def().name));
    if (it == byMethod.constEnd()) return;
    std::optional<Operator> op;
    for (const MethodGate* gp : *it) {
        const MethodGate& g = *gp;
        if (g.when && !g.when(c)) continue;
        if (!op) op.emplace(c.db(), c.loggedInOperator(), c.loggedInAtTill());
        if (!op->holdsAny(g.anyOf)) refuse(refusal());
    }
}

QStringList gatedMethods()
{
    QStringList out;
    for (const MethodGate& g : methodGates())
        if (!out.contains(QLatin1String(g.method))) out << QString::fromLatin1(g.method);
    return out;
}

} // namespace srv::rights
