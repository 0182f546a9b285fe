#pragma once
// What the master-data benchmark does through its windows, shared with the test of its floors: the
// three formulas of the batch price change and the rows of the import sheet.
#include "F_SetPrice.h"
#include "bench_floor.h"

#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <xlsxwriter.h>

namespace bench {

// 零售价格 = 零售价格 * 110%, 计划进价2 = 成本价 + 5, 会员售价 = 零售价格 - 2: floors::PriceFloor's.
inline void setPriceFormulas(TF_SetPrice& d)
{
    d.Source[6]->setCurrentIndex(7);
    d.Value[6]->setValue(110);
    d.Source[1]->setCurrentIndex(10);
    d.Operator[1]->setCurrentIndex(1);
    d.Value[1]->setValue(5);
    d.Source[8]->setCurrentIndex(7);
    d.Operator[8]->setCurrentIndex(2);
    d.Value[8]->setValue(2);
}

// Row r of an import sheet, its code of `prefix`: a third of the goods without stock.
inline floors::ImportRow sheetRow(const QString& prefix, int r)
{
    return {prefix + QString::number(r), QStringLiteral("导入商品%1").arg(r), QStringLiteral("台"), 99, double(r % 3), 50};
}

// The sheet of rows 1..rows, headed as the import window maps it.
inline QString writeImportSheet(const QString& file, const QString& prefix, int rows)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const char* heads[] = {"商品编码", "商品名称", "单位", "零售价格", "库存数量", "成本均价"};
    for (int c = 0; c < 6; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), heads[c], nullptr);
    for (int r = 1; r <= rows; ++r) {
        const floors::ImportRow x = sheetRow(prefix, r);
        worksheet_write_string(ws, lxw_row_t(r), 0, x.code.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, x.name.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2, x.unit.toUtf8().constData(), nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 3, x.retail, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 4, x.quantity, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 5, x.cost, nullptr);
    }
    workbook_close(wb);
    return file;
}

} // namespace bench
