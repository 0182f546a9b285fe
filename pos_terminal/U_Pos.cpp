/*
 * Sends each query, statement and pricing request of the till either to the server or to the
 * terminal's own database file, as Net_zt says at the moment of the call. Callers pass the same
 * SQL text on both roads and get a plain true or false, the failure having been shown by then. The
 * two pricing routines fill the same three outputs, one by a remote call under the server lock,
 * the other by reading the local promotion tables and applying tp::priceLine. The rights checks
 * and the cell conversions stand apart and work on the shared globals or on their arguments alone.
 */
#include "U_Pos.h"
#include "LocalDb.h"
#include "protocol/Exception.h"
#include "protocol/IniFile.h"
#include "protocol/Rights.h"
#include "server_access/ServerCall.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QDate>

namespace pos {

tp::Currency moneyOf(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<tp::Currency>()) return v.value<tp::Currency>();
    return tp::Currency::fromDouble(v.toDouble());
}

double numberOf(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<tp::Currency>()) return v.value<tp::Currency>().toDouble();
    return v.toDouble();
}


// The routing compares with Offline alone, so any other value, this start value included, goes to
// the server.
int Net_zt = Online;
QString DLsj, Posqx, u_mryg;
tp::Currency u_yhje;
bool KX_Open = false;
int POSws = 2;
bool POSws_zt = false;
QString xjyh = QStringLiteral("现金");
int xfjf = 0;
bool SelectMH = false, ClearJbr = false, Jbrjz = false;


bool hasRight(int item)
{
    return tp::Rights::granted(Posqx, item);
}

bool checkRight(int item)
{
    if (hasRight(item)) return true;
    tp::Msg::Info(QStringLiteral("您没有权限操作该功能！"));
    return false;
}

bool hasRight(tp::Rights::Item item)
{
    // Only the item number is passed on. An item of another group would be looked up at the same
    // position of Posqx and answer for the wrong right; the assertion catches that in debug
    // builds.
    Q_ASSERT(item.group == 0 && item != tp::Rights::TillLogin);
    return hasRight(item.item);
}

bool checkRight(tp::Rights::Item item)
{
    Q_ASSERT(item.group == 0 && item != tp::Rights::TillLogin);
    return checkRight(item.item);
}

int softVer()
{
    // A missing entry reads as 0, which makes offlineAllowed answer false.
    tp::IniFile ini(U_Public::SettingsPath(QStringLiteral("SysSetup.ini")));
    return ini.ReadInteger(QStringLiteral("user"), QStringLiteral("SoftVer"), 0);
}

bool Select_Packet(const QString& sql, tp::DataPacket& out)
{
    // The server road fills a dataset, which is then turned into a packet. On both roads out is
    // assigned only after the query has succeeded.
    if (Net_zt != Offline) {
        tp::ClientDataSet ds;
        if (!U_Public::Select_SQL(sql, ds)) return false;
        out = ds.ToPacket();
        return true;
    }
    tp::BusyCursor busy;
    try {
        out = workingDb().select(sql);
        return true;
    } catch (const tp::Exception& e) {
        // Put back before the message, so the box does not come up under the wait cursor.
        busy.restore();
        tp::Msg::Info(kLocalPrefix + e.message());
        return false;
    }
}

bool Select_SQL(const QString& sql, tp::ClientDataSet& dataset)
{
    if (Net_zt != Offline) return U_Public::Select_SQL(sql, dataset);
    tp::BusyCursor busy;
    try {
        tp::DataPacket p = workingDb().select(sql);
        // The query has succeeded by now, so a failed one leaves the caller's rows in place. The
        // index name is cleared first, so that a sort order from an earlier use is not applied to
        // the new rows.
        dataset.setIndexName(QString());
        dataset.LoadFromPacket(p);
        return true;
    } catch (const tp::Exception& e) {
        busy.restore();
        tp::Msg::Info(kLocalPrefix + e.message());
        return false;
    }
}

bool Exec_SQL(const tp::Statements::Statement& statement, const QList<QVariant>& values)
{
    if (Net_zt != Offline) return U_Public::Exec_SQL(statement, values);
    // off-line the declaration runs on the terminal's own file
    tp::BusyCursor busy;
    try {
        // The local file takes SQL text, so render first puts the values into the declared
        // statement.
        workingDb().exec(tp::Statements::render(statement, values));
        return true;
    } catch (const tp::Exception& e) {
        busy.restore();
        tp::Msg::Info(kLocalPrefix + e.message());
        return false;
    }
}

tp::DataPacket pricingRequest(const tp::PricingLine& r)
{
    tp::DataPacket p;
    using FT = tp::FieldType;
    // The cells appended below must follow this order of fields, as appendRow gets them by
    // position.
    p.fields = {{QStringLiteral("p_id"), FT::String, 20},          {QStringLiteral("m_id"), FT::String, 20},
                {QStringLiteral("P_RetailPrice"), FT::Currency, 0}, {QStringLiteral("hyzk"), FT::Float, 0},
                {QStringLiteral("P_Member_Price"), FT::Currency, 0}, {QStringLiteral("hylx"), FT::String, 50}};
    p.appendRow({r.pid, r.mid, QVariant::fromValue(r.retailPrice), r.hyzk, QVariant::fromValue(r.memberPrice), r.hylx});
    return p;
}

bool GetHyXsJe(const tp::PricingLine& request, tp::Currency& dzl, tp::Currency& xsdj, bool& sptj)
{
    // no busy cursor: a scan prices at once
    QString failure;
    // The message waits until the try block is left: the lock ends there, so an open message box
    // does not keep other server calls waiting.
    bool ok = false;
    try {
        QMutexLocker lock(&U_Public::ServerLock());
        if (!U_Public::Test_Net()) throw tp::Exception(QStringLiteral("连接服务器失败！"));
        // The call writes into local values, and the caller's outputs change only when it answers
        // 0.
        tp::Currency a, b;
        bool c = false;
        U_Public::iRet = U_Public::Send(*U_Public::_Server, &TServerMethods1Client::Getxsje, tp::OleVariant(pricingRequest(request)), a, b, c);
        if (U_Public::iRet == 0) {
            dzl = a;
            xsdj = b;
            sptj = c;
            ok = true;
        } else {
            failure = QStringLiteral("取服务器数据出错，请检查网络！") + U_Public::Result_Str;
        }
    } catch (const tp::Exception& e) {
        failure = QStringLiteral("查询出错：\r\n") + e.message();
    }
    if (!ok) tp::Msg::Info(failure);
    return ok;
}

bool GetHyXsJe_Client(const tp::PricingLine& request, tp::Currency& dzl, tp::Currency& xsdj, bool& sptj)
{
    try {
        const LocalDb& db = workingDb();
        // Stays empty when the goods have no Part_Money row, so tp::priceLine can tell "no
        // promotion" from a row full of zeros.
        std::optional<tp::PromotionRow> promotion;
        const tp::DataPacket pm = db.select(QStringLiteral("select dzl, sptj, tjje, hytjje, rq_zt, rq1, rq2, rq3, zsz_zt "
                                                           "from Part_Money where p_id=?"), {request.pid});
        if (pm.rowCount() > 0) {
            tp::PromotionRow r;
            r.dzl = pm.cell(0, 0).isValid() ? pm.cell(0, 0).toDouble() : 1.0;
            r.sptj = pm.cell(0, 1).toBool();
            r.tjje = pm.cell(0, 2).value<tp::Currency>();
            r.hytjje = pm.cell(0, 3).value<tp::Currency>();
            r.rqZt = int(pm.cell(0, 4).toLongLong());
            r.rq1 = pm.cell(0, 5).toString();
            r.rq2 = pm.cell(0, 6).toString();
            r.rq3 = pm.cell(0, 7).toString();
            r.zszZt = int(pm.cell(0, 8).toLongLong());
            promotion = r;
        }
        // Looked up for members only. Without a matching row it stays empty, which is different
        // from a rate of 0.
        std::optional<tp::MemberTypeRate> typeRate;
        if (request.isMember()) {
            const QVariant v = db.scalar(QStringLiteral("select dzl from Member_dzl where p_id=? and hylx=?"), {request.pid, request.hylx});
            if (v.isValid()) typeRate = tp::MemberTypeRate{v.toDouble()};
        }
        const tp::PricingResult r = tp::priceLine(request, promotion, typeRate, QDate::currentDate());
        // Set after the last step that can throw, so a failure leaves the outputs as they were.
        dzl = r.dzl;
        xsdj = r.xsdj;
        sptj = r.sptj;
        return true;
    } catch (const tp::Exception& e) {
        tp::Msg::Info(kLocalPrefix + e.message());
        return false;
    }
}

bool priceLine(const tp::PricingLine& request, tp::Currency& dzl, tp::Currency& xsdj, bool& sptj)
{
    return Net_zt == Offline ? GetHyXsJe_Client(request, dzl, xsdj, sptj) : GetHyXsJe(request, dzl, xsdj, sptj);
}

} // namespace pos
