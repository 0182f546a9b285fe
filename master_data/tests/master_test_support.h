#pragma once
// Shared by the master-data form tests: a server in the test process on each engine, the client
// started on it as the program starts, the main window holding the cached category trees, and
// read-backs.
#include "client_shell/CategoryTree.h"
#include "client_shell/F_Main.h"
#include "client_shell/tests/startup_fixture.h"
#include "protocol/Currency.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include "Module.h"

#include <QApplication>
#include <QFile>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <memory>
#include <xlsxwriter.h>

namespace mdtest {

// Writes an .xlsx file of one sheet: row 1 as texts, below it a cell that reads as a number is
// written as one, an empty text leaves the cell empty.
inline QString writeSheet(const QString& file, const QList<QStringList>& rows)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            bool isNumber = false;
            const double v = rows[r][c].toDouble(&isNumber);
            if (r > 0 && isNumber) worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v, nullptr);
            else if (!rows[r][c].isEmpty()) worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
        }
    workbook_close(wb);
    return file;
}

// A server per engine, the client started on it as the program starts with admin logging in and the
// module's forms registered. A case adds to the shop in seed(), before the start-up.
class ServerForm : public shelltest::StartupFixture {
protected:
    void registerForms() override { registerMasterDataForms(); }
    // Rows every test starts with: categories 手机 (with child 智能机) and 配件 under the root.
    void seed() override
    {
        ts->exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                 "('00000001', '00000002', '手机', 0, 0), ('00000002', '00000003', '智能机', 0, 0), "
                 "('00000001', '00000004', '配件', 0, 0)");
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
};

} // namespace mdtest
