#pragma once
// A small shop for the sales query and register tests, on each engine: goods in two categories,
// two warehouses, a customer, a member and a supplier, seeded before the client starts; documents
// are posted through the real methods with the client's own packets.
#include "client_shell/CategoryTree.h"
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/F_Main.h"
#include "client_shell/tests/startup_fixture.h"
#include "protocol/Currency.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QApplication>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace salestest {

struct Line {
    QString pid, ch;
    double dj = 0, sl = 1, dzl = 1;
};

// The shop on a server per engine, the client started on it with admin logging in. The operators
// op (仓库A and 仓库B; no reverse posting 3.19, no deletion 3.21, no cost columns 3.38) and 新人 (every
// right, no warehouse) are there for the handover.
class Shop : public shelltest::StartupFixture {
protected:
    void seed() override
    {
        ts->exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                 "('00000001', '00000002', '手机', 0, 0), "
                 "('00000002', '00000003', '智能机', 0, 0), ('00000001', '00000004', '配件', 0, 0)");
        ts->exec("insert into Customer_Type (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                 "('00000001', '00000002', '批发', 0, 0)");
        ts->exec("insert into WareBasic (W_Name) values ('仓库A'), ('仓库B')");
        ts->exec("insert into U_Ware (U_Name, w_name) values ('admin', '仓库A'), ('admin', '仓库B'), ('op', '仓库A'), ('op', '仓库B')");
        addOperator(QStringLiteral("02"), QStringLiteral("op"), {{QStringLiteral("U_Sale"), refusing({19, 21, 38})}});
        addOperator(QStringLiteral("03"), QStringLiteral("新人"));
        ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y01', '张三', 0)");
        ts->exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Type, P_Specifications, P_Tm, Kc_SP, P_RetailPrice) values "
                 "('P001', '手机甲', 'SJJ', '台', 'X1', '00000003', '690001', 0, 1999), "
                 "('P002', '保护壳', 'BHK', '个', 'K1', '00000004', '690002', 0, 39)");
        ts->exec("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Type, C_Tel, C_Money, xszk, C_Stop) values "
                 "('K001', '客户一', 'KHY', '00000002', '13900000001', 0, 1, 0), "
                 "('K002', '客户二', 'KHE', '00000002', '13900000002', 0, 1, 0)");
        ts->exec("insert into Member (M_ID, M_Name, M_NameShort, M_Tel, M_State) values ('M001', '会员甲', 'HYJ', '13700000001', 0)");
        ts->exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money, mr) values ('G001', '供货商一', 0, 1)");
    }

    // Posts a purchase receipt (method "Save_cgjh"), a sale ("Save_PfXs") or a return ("Save_XsTh")
    // on the date, paid in full; the new number.
    QString post(const char* method, const QString& party, const QString& w, const QDate& date, const QList<Line>& lines,
                 const QString& returnOf = QString())
    {
        tp::ClientDataSet ls, head;
        tp::doc::declare(ls, tp::doc::lineFields());
        tp::Currency due;
        for (const Line& l : lines) {
            ls.Append();
            ls.FieldByName(QStringLiteral("P_ID")).setAsString(l.pid);
            ls.FieldByName(QStringLiteral("ch")).setAsString(l.ch);
            ls.FieldByName(QStringLiteral("dj")).setAsFloat(l.dj);
            ls.FieldByName(QStringLiteral("sl")).setAsFloat(l.sl);
            ls.FieldByName(QStringLiteral("dzl")).setAsFloat(l.dzl);
            ls.FieldByName(QStringLiteral("zje")).setAsFloat(l.dj * l.sl * l.dzl);
            ls.FieldByName(QStringLiteral("Kc_SP")).setAsInteger(0);
            ls.Post();
            due += tp::doc::lineAmount(l.dj, l.sl, l.dzl);
        }
        const QByteArray m(method);
        tp::doc::DocHeader h;
        h.partyId = party;
        h.partyName = m == "Save_cgjh" ? text("select Provide_Name from ProvideBasic where Provide_id='" + party + "'")
                                       : text("select C_Name from CustomerBasic where C_ID='" + party + "'");
        h.date = date;
        h.warehouse = w;
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        h.due = due;
        h.paid = due;
        h.returnOf = returnOf;
        h.clientKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        tp::doc::InsertData(2, m == "Save_XsTh" ? tp::doc::DocKind::Return : tp::doc::DocKind::Sale, h, head, ls, poster());
        QString msg, djid;
        int status = -1;
        auto& s = ts->proxy();
        const tp::OleVariant v1(ls.ToPacket()), v2(head.ToPacket());
        if (m == "Save_cgjh") status = s.Save_cgjh(ts->account(), msg, djid, v1, v2);
        else if (m == "Save_PfXs") status = s.Save_PfXs(ts->account(), msg, djid, v1, v2);
        else status = s.Save_XsTh(ts->account(), msg, djid, v1, v2);
        EXPECT_EQ(status, 0) << method << ": " << msg.toStdString();
        return djid;
    }

    QString text(const QString& sql)
    {
        const tp::DataPacket p = ts->query(sql);
        return p.rowCount() ? p.cell(0, 0).toString() : QStringLiteral("<none>");
    }
    int count(const QString& sql) { return text(QStringLiteral("select count(*) from ") + sql).toInt(); }

};

} // namespace salestest
