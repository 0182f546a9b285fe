/*
 * Supplies the customer-specific parts of the general party picker. The constructor passes
 * captions, key field and category tree to the base class and prepares the grid and SQL_Str, while
 * filters() narrows that query by status, search text, category and, depending on the session,
 * salesperson. fillDialog() carries the current row of CDS_Kh into the form where a customer is
 * modified.
 */
#include "F_SelectKh.h"

#include "server_access/ClientDataSet.h"
#include "client_shell/widgets/DBGridEh.h"
#include "CategoryTree.h"
#include "FormNames.h"
#include "server_access/U_Public_Net.h"
#include "U_Public_Session.h"

TF_SelectKh::TF_SelectKh(QWidget* parent)
    : TPartyPicker({QStringLiteral("F_SelectKh"), QStringLiteral("选择客户"), QStringLiteral("CDS_Kh"),
                    tp::forms::TF_Set_CustomerAdd, QStringLiteral("C_ID"), QStringLiteral("客户编号或名称："),
                    QStringLiteral("可以输入客户编号、名称或名称简拼查询。快捷键是：F2"),
                    QStringLiteral("  F2-输入客户编号 F3-查询 F4-选中 F5-新增 F6-修改 Esc-退出")},
                   CategoryTrees::cached(CategoryTrees::Kind::Customer), parent)
{
    CDS_Kh = dataSet();
    // Needed only when no cached customer tree could be handed to the base class above.
    if (!CategoryTrees::cached(CategoryTrees::Kind::Customer)) U_Public::LoadTree_Khlx(RzTreeView1);
    const struct {
        const char* field;
        const char* title;
        int width;
    } cols[] = {{"C_ID", "客户编号", 90},        {"C_Name", "客户名称", 160}, {"NoteName", "客户类型", 90},
                {"C_Linkman", "联系人", 70},     {"C_Tel", "联系电话", 100},  {"C_Personnel_Name", "业务员", 70},
                {"C_Address", "联系地址", 160},  {"C_Xyed", "信用额度", 80},  {"mrsjbz", "默认售价", 80},
                {"C_BZ", "备注", 120}};
    for (const auto& c : cols) DBGridEh1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    DBGridEh1->setColumnKind(QStringLiteral("C_Xyed"), ColumnKind::Money);
    DBGridEh1->setFooter(QStringLiteral("C_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("C_Name"), FooterValueType::Count);
    U_Public::SetDBGrid(this);
    // The case turns the price code into the text of the mrsjbz column, so 2 shows as '批发价格2' and
    // an unlisted code as an empty text. Stopped customers are not excluded here but in filters();
    // the condition on c_id also opens the where clause that those fragments continue.
    SQL_Str = QStringLiteral(
        "select b.NoteName, a.C_ID, a.C_Name, a.C_NameShort, a.C_Type, a.C_Linkman, a.C_Tel, a.C_Address, a.C_ZT, a.C_Stop, "
        "a.C_Money, a.C_Birthday, a.C_BZ, a.Customer_Qcje, a.xszk, a.C_Personnel_Name, a.mr, a.mrsj, a.C_Xyed, "
        "case a.mrsj when 0 then '零售价' when 1 then '批发价格1' when 2 then '批发价格2' when 3 then '批发价格3' "
        "when 4 then '最近售价' else '' end as mrsjbz "
        "from CustomerBasic a left join Customer_Type b on a.C_Type=b.Child_Num where a.c_id<>''");
}

// Each fragment has to begin with " and", because the result continues the where clause of
// SQL_Str.
QString TF_SelectKh::filters() const
{
    QString s = QStringLiteral(" and a.C_Stop=0");
    s += textFilter({QStringLiteral("a.C_ID"), QStringLiteral("a.C_Name"), QStringLiteral("a.C_NameShort"), QStringLiteral("a.C_Tel")});
    s += typeFilter(QStringLiteral("a.C_Type"));
    // Both conditions must hold: with the option on but no default handler in the session, the
    // customers of every salesperson stay in the list. QuotedStr() makes the name an SQL literal.
    if (U_Public::Setup_Mrkh && !U_Public::Ht_Myyg.isEmpty())
        s += QStringLiteral(" and a.C_Personnel_Name=") + U_Public::QuotedStr(U_Public::Ht_Myyg);
    return s;
}

void TF_SelectKh::fillDialog(QWidget* dlg)
{
    tp::ClientDataSet& d = *CDS_Kh;
    auto s = [&](const char* f) { return d.FieldByName(QString::fromLatin1(f)).AsString(); };
    auto m = [&](const char* f) { return d.FieldByName(QString::fromLatin1(f)).AsCurrency(); };
    setText(dlg, "AdvEdit1", s("C_ID"));
    setText(dlg, "AdvEdit2", s("C_Name"));
    setText(dlg, "AdvEdit3", s("C_Linkman"));
    setText(dlg, "AdvEdit4", s("C_Tel"));
    setText(dlg, "AdvEdit5", s("C_Address"));
    setText(dlg, "AdvEdit7", s("C_BZ"));
    dlg->setProperty("LbID", s("C_Type"));
    setText(dlg, "AdvEditBtn1", s("NoteName"));
    selectText(dlg, "AdvComboBox1", s("C_Personnel_Name"));
    // The stored code is used directly as the list index, so the combo box has to list its entries
    // in the order of the case in SQL_Str, with code 0 first and code 4 fifth.
    selectIndex(dlg, "AdvComboBox2", d.FieldByName(QStringLiteral("mrsj")).AsInteger());
    setText(dlg, "AdvEdit6", m("Customer_Qcje").toString(2));
    dlg->setProperty("Kh_name", s("C_Name"));
    setChecked(dlg, "CheckBox1", d.FieldByName(QStringLiteral("C_Stop")).AsBoolean());
    setChecked(dlg, "CheckBox2", d.FieldByName(QStringLiteral("mr")).AsBoolean());
    // Shown with three decimals, so 0.85 appears as 0.850, while the amount below gets two.
    setText(dlg, "AdvEdit8", QString::number(d.FieldByName(QStringLiteral("xszk")).AsFloat(), 'f', 3));
    setText(dlg, "AdvEdit9", QString::number(d.FieldByName(QStringLiteral("C_Xyed")).AsFloat(), 'f', 2));
    // The opening balance stays open only while nothing has been posted since the opening.
    setEnabled(dlg, "AdvEdit6", m("C_Money") == m("Customer_Qcje"));
    // The customer number is the key of the row being modified and stays fixed.
    setEnabled(dlg, "AdvEdit1", false);
    dlg->setWindowTitle(QStringLiteral("修改客户"));
}
