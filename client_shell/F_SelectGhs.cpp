/*
 * Supplies the supplier-specific parts of the general party picker. The constructor hands the base
 * class its captions, key field and category tree, then sets up the grid and the base query in
 * SQL_Str. filters() turns the search text and the chosen category into further conditions, and
 * fillDialog() copies the current row of CDS_Ghs into the form where a supplier is modified.
 */
#include "F_SelectGhs.h"

#include "server_access/ClientDataSet.h"
#include "client_shell/widgets/DBGridEh.h"
#include "CategoryTree.h"
#include "FormNames.h"
#include "server_access/U_Public_Net.h"

TF_SelectGhs::TF_SelectGhs(QWidget* parent)
    : TPartyPicker({QStringLiteral("F_SelectGhs"), QStringLiteral("选择供货商"), QStringLiteral("CDS_Ghs"),
                    tp::forms::TF_Set_ProvideAdd, QStringLiteral("Provide_id"), QStringLiteral("供货商编号或名称："),
                    QStringLiteral("可以输入供货商编号、名称或名称简拼查询。快捷键是：F2"),
                    QStringLiteral("  F2-输入供货商编号 F3-查询 F4-选中 F5-新增 F6-修改 Esc-退出"),
                    {QStringLiteral("选中"), QStringLiteral("新增"), QStringLiteral("退出"), QStringLiteral("修改"), QStringLiteral("查询")}},
                   CategoryTrees::cached(CategoryTrees::Kind::Supplier), parent)
{
    CDS_Ghs = dataSet();
    // The base class was given the cached supplier tree; only when there is none does the tree
    // have to be loaded here.
    if (!CategoryTrees::cached(CategoryTrees::Kind::Supplier)) U_Public::LoadTree_Ghslx(RzTreeView1);
    const struct {
        const char* field;
        const char* title;
        int width;
    } cols[] = {{"Provide_id", "供货商编号", 90},  {"Provide_Name", "供货商名称", 160}, {"NoteName", "供货商类型", 90},
                {"Provide_Linkman", "联系人", 70}, {"Provide_Tel", "联系电话", 100},    {"Provide_Address", "联系地址", 160},
                {"Provide_BZ", "备注", 120}};
    for (const auto& c : cols) DBGridEh1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    DBGridEh1->setFooter(QStringLiteral("Provide_id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("Provide_Name"), FooterValueType::Count);
    U_Public::SetDBGrid(this);
    // The where clause is already open, so further conditions can be joined on with "and". The
    // left join keeps suppliers whose p_type matches no category; their NoteName is then null.
    SQL_Str = QStringLiteral(
        "select a.Provide_id, a.Provide_Name, a.Provide_NameShort, a.Provide_Linkman, a.Provide_Tel, a.Provide_Address, "
        "a.Provide_Money, a.Provide_BZ, a.Provide_Stop, a.Provide_Qcje, a.mr, a.p_type, b.NoteName "
        "from ProvideBasic a left join Provide_Type b on a.p_Type=b.Child_Num where a.Provide_Stop=0");
}

// The column names carry the alias a of SQL_Str, so the alias there and the names here have to
// change together.
QString TF_SelectGhs::filters() const
{
    return textFilter({QStringLiteral("a.Provide_id"), QStringLiteral("a.Provide_Name"), QStringLiteral("a.Provide_NameShort"),
                       QStringLiteral("a.Provide_Tel")}) +
           typeFilter(QStringLiteral("a.P_Type"));
}

void TF_SelectGhs::fillDialog(QWidget* dlg)
{
    tp::ClientDataSet& d = *CDS_Ghs;
    auto s = [&](const char* f) { return d.FieldByName(QString::fromLatin1(f)).AsString(); };
    auto m = [&](const char* f) { return d.FieldByName(QString::fromLatin1(f)).AsCurrency(); };
    setText(dlg, "AdvEdit1", s("Provide_id"));
    setText(dlg, "AdvEdit2", s("Provide_Name"));
    setText(dlg, "AdvEdit3", s("Provide_Linkman"));
    setText(dlg, "AdvEdit4", s("Provide_Tel"));
    setText(dlg, "AdvEdit5", s("Provide_Address"));
    setText(dlg, "AdvEditBtn1", s("NoteName"));
    // The edit field shows only the category's name; its number travels beside it as a property.
    dlg->setProperty("LbID", s("p_Type"));
    setText(dlg, "AdvEdit6", m("Provide_Qcje").toString(2));
    setText(dlg, "AdvEdit7", s("Provide_BZ"));
    setChecked(dlg, "CheckBox1", d.FieldByName(QStringLiteral("Provide_Stop")).AsBoolean());
    setChecked(dlg, "CheckBox2", d.FieldByName(QStringLiteral("mr")).AsBoolean());
    // Holds the name as it was loaded, apart from AdvEdit2, whose text can be edited.
    dlg->setProperty("Ghs_name", s("Provide_Name"));
    // The opening balance can be changed only while the current balance still equals it: 500.00
    // against 500.00 leaves the field open, 620.00 against 500.00 locks it.
    setEnabled(dlg, "AdvEdit6", m("Provide_Money") == m("Provide_Qcje"));
    // The row is found by its number, so an existing supplier keeps it.
    setEnabled(dlg, "AdvEdit1", false);
    dlg->setWindowTitle(QStringLiteral("修改供货商"));
}
