/*
 * Imports goods from a spreadsheet, sending rows to the server in batches while reporting them one
 * at a time. importRow() looks for its row's answer in m_answers; if there is none, sendFrom()
 * packs that row and those after it through appendRecord(), makes one call and files an answer for
 * each. readyToImport() has to run before the first row, since it drops old answers and insists on
 * a warehouse when quantities are mapped.
 */
#include "F_M_Input_new.h"

#include "F_PartBasic.h"

#include "client_shell/U_Public_Session.h"
#include "protocol/Currency.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/Exception.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Field numbers, not sheet rows: they count from 1 in the order of the captions in goodsImport(),
// so Quantity is 19 because 库存数量 is the nineteenth. Both lists must change together.
enum Row {
    Code = 1, Name, Unit, Category, Configurations, Functions, Disabled, Purchase1, Purchase2, Purchase3, Trade1, Trade2, Trade3,
    Retail, Minimum, Member, Maker, Remark, Quantity, Cost, Barcode
};

TImportWizard::Setup goodsImport()
{
    TImportWizard::Setup s;
    s.form = QStringLiteral("F_M_Input_new");
    s.caption = QStringLiteral("导入商品信息");
    for (const char* f : {"商品编码", "商品名称", "单位", "商品类型", "基本配置", "主要功能", "是否禁用", "计划进价1", "计划进价2", "计划进价3",
                          "批发价格1", "批发价格2", "批发价格3", "零售价格", "最低售价", "会员售价", "生产厂商", "备注", "库存数量", "成本均价",
                          "条码"})
        s.fields << QString::fromUtf8(f);
    s.codeMessage = QStringLiteral("请选商品编码对应字段！");
    s.logItem = QStringLiteral("导入商品：");
    return s;
}

} // namespace

TF_M_Input_new::TF_M_Input_new(QWidget* parent) : TImportWizard(goodsImport(), parent)
{
    Label_Ware = new QLabel(QStringLiteral("存放仓库："), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(U_Public::Ware_Name);
    // No warehouse is preselected, so the operator has to choose one and readyToImport() can
    // detect that none was chosen.
    ComboBox1->setCurrentIndex(-1);
    optionArea()->addWidget(Label_Ware);
    optionArea()->addWidget(ComboBox1, 1);
    Label_Ware->hide();
    ComboBox1->hide();
}

// Here row is a field number of the enum above, while r in the methods below is a sheet row. A
// column above 0 means the field is mapped.
void TF_M_Input_new::mappingChanged(int row)
{
    if (row != Quantity) return;
    const bool on = column(Quantity) > 0;
    Label_Ware->setVisible(on);
    ComboBox1->setVisible(on);
}

bool TF_M_Input_new::readyToImport()
{
    // Answers are keyed by sheet row alone, so those left from an earlier run would be taken for
    // rows of this one.
    m_answers.clear();
    // isHidden() reports the explicit hide() or setVisible(false), so it mirrors whether 库存数量 is
    // mapped.
    if (!ComboBox1->isHidden() && ComboBox1->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("导入的商品有库存数量，请选择存放仓库！"));
        ComboBox1->setFocus();
        return false;
    }
    return true;
}

void TF_M_Input_new::importRow(int r, QString& name)
{
    name = mapped(r, Name);
    // If row 2 comes first and no code is blank, rows 2 to 201 go in one call; rows 3 to 201 then
    // find their answers here, and row 202 starts the next batch.
    if (!m_answers.contains(r)) sendFrom(r);
    const Answer a = m_answers.take(r);
    // A failed call is thrown with its reason unchanged, while a row the server refused goes
    // through the base's callFailed() with the server's message.
    if (a.callFailed) throw tp::Exception(a.message);
    if (!a.imported) callFailed(QString(), a.message);
}

void TF_M_Input_new::sendFrom(int first)
{
    tp::ClientDataSet ds;
    TF_PartBasic::addRecordFields(ds);
    ds.addFieldDef(QStringLiteral("splx"), tp::FieldType::String, 50);
    ds.addFieldDef(QStringLiteral("W_Name"), tp::FieldType::String, 50);
    ds.addFieldDef(QStringLiteral("Part_SL"), tp::FieldType::Float);
    ds.addFieldDef(QStringLiteral("Part_CB"), tp::FieldType::Currency);
    ds.addFieldDef(QStringLiteral("Chain_ID"), tp::FieldType::String, 20);
    ds.addFieldDef(QStringLiteral("u_name"), tp::FieldType::String, 20);
    ds.CreateDataSet();
    // the rows the import goes through: to the first blank code
    QList<int> rows;
    for (int r = first; r <= LastRow && rows.size() < kBatch && !mapped(r, Code).trimmed().isEmpty(); ++r) {
        appendRecord(ds, r);
        rows << r;
    }
    try {
        tp::OleVariant answer;
        callServer(&TServerMethods1Client::Update_Spxx_Pl, ds.Data(), answer);
        const tp::DataPacket p = answer.isPacket() ? answer.packet() : tp::DataPacket();
        const int status = p.indexOf(QStringLiteral("status")), message = p.indexOf(QStringLiteral("message"));
        // Answers are matched to rows by position, so a different row count would credit results
        // to the wrong goods. The throw lands in the catch below, like a failed call.
        if (status < 0 || message < 0 || p.rowCount() != rows.size())
            throw tp::Exception(QStringLiteral("服务器的应答与导入的行数不符"));
        for (int i = 0; i < rows.size(); ++i)
            m_answers.insert(rows[i], {p.cell(i, status).toInt() == 0, false, p.cell(i, message).toString()});
    } catch (const std::exception& e) {
        // Every row of the batch gets the same reason, which also keeps importRow() from sending
        // the batch again for each of them.
        for (int r : rows) m_answers.insert(r, {false, true, QString::fromUtf8(e.what())});
    }
}

void TF_M_Input_new::appendRecord(tp::ClientDataSet& ds, int r) const
{
    const QString name = mapped(r, Name);
    ds.Append();
    auto set = [&ds](const char* f, const QVariant& v) { ds.FieldByName(QString::fromLatin1(f)).setValue(v); };
    auto money = [&ds](const char* f, double v) { ds.FieldByName(QString::fromLatin1(f)).setAsCurrency(tp::Currency::fromDouble(v)); };
    set("P_ID", mapped(r, Code).trimmed());
    set("P_Name", name);
    set("P_Unit", mapped(r, Unit));
    // Decided by the mapping, not by the cell: with a mapped column the caption goes out in splx
    // and the code stays empty; without one, the goods fall under the top category.
    if (column(Category) > 0) {
        set("splx", mapped(r, Category));
        set("P_Specifications", QString());
    } else {
        set("splx", QString());
        set("P_Specifications", U_Public::TopNodeCode);
    }
    for (const char* f : {"P_Type", "P_Tm", "P_Brand", "P_A_Unit"}) set(f, QString());
    set("P_Useful_Life", qint64(0));
    set("P_Costing", QStringLiteral("加权平均法"));
    set("P_Address", mapped(r, Maker));
    const struct {
        const char* field;
        int row;
    } prices[] = {{"P_PurchasePrice1", Purchase1}, {"P_PurchasePrice2", Purchase2}, {"P_PurchasePrice3", Purchase3},
                  {"P_TradePrice1", Trade1},       {"P_TradePrice2", Trade2},       {"P_TradePrice3", Trade3},
                  {"P_RetailPrice", Retail},       {"P_MinimumPrice", Minimum},     {"P_Member_Price", Member}};
    for (const auto& p : prices) money(p.field, mappedNumber(r, p.row));
    set("P_StockUp", qint64(0));
    set("P_StockDown", qint64(0));
    set("P_BZ", mapped(r, Remark));
    set("P_Pz", mapped(r, Configurations));
    set("P_Gn", mapped(r, Functions));
    set("P_StopUse", false);
    set("Tc", qint64(0));
    money("Tc_Money", 0);
    set("W_Name", QString());
    set("Part_SL", 0.0);
    money("Part_CB", 0);
    set("Chain_ID", U_Public::Chain_ID);
    set("u_name", U_Public::U_Name);
    // Without a mapped quantity the empty warehouse and zero stock set above stand, even if a cost
    // column is mapped.
    if (column(Quantity) > 0) {
        set("W_Name", ComboBox1->currentText());
        set("Part_SL", mappedNumber(r, Quantity));
        money("Part_CB", mappedNumber(r, Cost));
    }
    if (column(Barcode) > 0) set("P_Tm", mapped(r, Barcode));
    ds.Post();
}
