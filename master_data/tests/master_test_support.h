#pragma once
// Shared by the master-data form tests: a server in the test process on each engine, the client
// connected to it as admin, a main window holding the cached category trees, and read-backs.
#include "client_shell/CategoryTree.h"
#include "client_shell/F_Main.h"
#include "client_shell/tests/test_server_session.h"
#include "client_shell/tests/test_shell_support.h"
#include "protocol/Currency.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <memory>

namespace mdtest {

class ServerForm : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        shelltest::resetSession();
        shelltest::clearRegistry();
        ts = std::make_unique<testkit::TestServer>(GetParam());
        shelltest::connectAsAdmin(*ts);
        U_Public::U_Name = QStringLiteral("admin");
        U_Public::Chain_ID = QStringLiteral("01");
        main = std::make_unique<TForm1>();
        seed();
        U_Public::LoadTree_Splx(main->RzTreeView1);
    }
    void TearDown() override
    {
        main.reset();
        settle();
        ts.reset();
    }
    // Rows every test starts with: categories 手机 (with child 智能机) and 配件 under the root.
    virtual void seed()
    {
        ts->exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                 "('00000001', '00000002', '手机', 0, 0), ('00000002', '00000003', '智能机', 0, 0), "
                 "('00000001', '00000004', '配件', 0, 0)");
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QString text(const QString& sql)
    {
        const tp::DataPacket p = ts->query(sql);
        return p.rowCount() ? p.cell(0, 0).toString() : QStringLiteral("<none>");
    }
    double number(const QString& sql)
    {
        const tp::DataPacket p = ts->query(sql);
        if (!p.rowCount()) return -1;
        const QVariant v = p.cell(0, 0);
        if (v.metaType() == QMetaType::fromType<tp::Currency>()) return v.value<tp::Currency>().toDouble();
        return v.toDouble();
    }
    static QTreeWidgetItem* node(QTreeWidget* tree, const QString& caption)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == caption) return *it;
        return nullptr;
    }

    std::unique_ptr<testkit::TestServer> ts;
    std::unique_ptr<TForm1> main;
    tp::MessageRecorder boxes;
};

} // namespace mdtest
