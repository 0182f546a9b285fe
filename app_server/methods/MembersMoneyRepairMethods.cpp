// The member, money and initialisation families; the till's on-line pricing; the follower search.
#include "app_server/Call.h"
#include "master_common.h"
#include "money_common.h"
#include "protocol/Pricing.h"
#include "retail_repair.h"
#include <QDate>

namespace srv {

namespace {

using namespace mm;

// The line priced by the same rule as the terminal's off-line pricing, from the server's rows.
tp::Value getxsje(Call& c)
{
    const tp::DataPacket& p = c.packet("v1");
    needRecord(p, QStringLiteral("计价资料"));
    Database& db = c.db();
    tp::PricingLine line;
    line.pid = text(p, 0, "p_id");
    line.mid = text(p, 0, "m_id");
    line.retailPrice = money(p, 0, "P_RetailPrice");
    line.memberPrice = money(p, 0, "P_Member_Price");
    line.hyzk = number(p, 0, "hyzk", 1);
    line.hylx = text(p, 0, "hylx");

    const std::optional<tp::PromotionRow> promotion = master::promotionOf(db, line.pid);
    std::optional<tp::MemberTypeRate> typeRate;
    if (line.isMember()) {
        QSqlQuery t = db.exec(QStringLiteral("select dzl from Member_dzl where p_id=? and hylx=?"), {line.pid, line.hylx});
        if (t.next()) typeRate = tp::MemberTypeRate{t.value(0).isNull() ? 1.0 : t.value(0).toDouble()};
    }
    const tp::PricingResult r = tp::priceLine(line, promotion, typeRate, QDate::currentDate());
    c.set("dzl", r.dzl);
    c.set("xsdj", r.xsdj);
    c.set("sptj", r.sptj);
    c.setMessage(QString());
    return qint32(0);
}

// No follower service of the linked WeChat account is reachable from this server: the search
// answers an empty list.
tp::Value selectWxSelectUser(Call& c)
{
    tp::DataPacket v0;
    v0.fields = {{QStringLiteral("OpenID"), tp::FieldType::String, 50},
                 {QStringLiteral("NickName"), tp::FieldType::String, 100},
                 {QStringLiteral("Address"), tp::FieldType::String, 200}};
    c.set("v0", tp::OleVariant(v0));
    c.setMessage(QString());
    return qint32(0);
}

} // namespace

void registerMemberMoneyRepairMethods(MethodRegistry& r)
{
    registerMemberMethods(r);
    registerMoneyMethods(r);
    registerInitMethods(r);
    registerRetailSaleMethods(r);
    registerRepairMethods(r);
    registerCostChangeMethods(r);
    r.add("Getxsje", getxsje, Tx::Read);
    r.add("Select_wxSelectUser", selectWxSelectUser, Tx::Read);
}

} // namespace srv
