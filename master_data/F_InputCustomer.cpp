/*
 * Imports customers from a spreadsheet by turning each row into a one-record packet and sending it
 * to the server in a call of its own. customerImport() gives the wizard base its captions and
 * field list. importRow() reads the mapped cells by their Field numbers into a temporary dataset,
 * shaped like the customer dialog's record plus the type's caption, and passes it to Update_Khxx.
 */
#include "F_InputCustomer.h"

#include "F_Set_CustomerAdd.h"

#include "client_shell/U_Public_Session.h"
#include "protocol/Currency.h"
#include "protocol/PYIndexUnit.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

namespace {

// the wizard's fields, by their place in the list (the goods import has fields of the same names)
namespace customer {
// Counts from 1 in the order of the captions in customerImport(): Opening is 8 because 期初金额 is the
// eighth. A caption added or moved there must move here too, or cells are read for the wrong
// field.
enum Field { Code = 1, Name, Type, Linkman, Tel, Address, Remark, Opening, Personnel };
}

TImportWizard::Setup customerImport()
{
    TImportWizard::Setup s;
    s.form = QStringLiteral("F_InputCustomer");
    s.caption = QStringLiteral("导入客户信息");
    for (const char* f : {"客户编号", "客户名称", "客户类型", "联系人", "联系电话", "联系地址", "备注", "期初金额", "业务员"})
        s.fields << QString::fromUtf8(f);
    s.codeMessage = QStringLiteral("请选客户编号对应字段！");
    s.logItem = QStringLiteral("导入客户：");
    s.localPrefix = QStringLiteral("本地提示：\n");
    s.doneLog = QStringLiteral("导入客户完成；导入成功%1个，导入失败%2个");
    return s;
}

} // namespace

TF_InputCustomer::TF_InputCustomer(QWidget* parent) : TImportWizard(customerImport(), parent) {}

void TF_InputCustomer::importRow(int r, QString& name)
{
    // Set before anything that can throw, so the caller's variable holds the name even when the
    // call below fails.
    name = mapped(r, customer::Name);
    tp::ClientDataSet ds;
    TF_Set_CustomerAdd::addRecordFields(ds);
    ds.addFieldDef(QStringLiteral("NoteName"), tp::FieldType::String, 50);
    ds.CreateDataSet();
    ds.Append();
    auto set = [&ds](const char* f, const QVariant& v) { ds.FieldByName(QString::fromLatin1(f)).setValue(v); };
    set("C_ID", mapped(r, customer::Code).trimmed());
    set("C_Name", name);
    // the short code the searches match, as the dialog sends it
    set("C_NameShort", PYIndexUnit::GetStrPYIndex(name.trimmed()).left(200));
    set("C_Type", QString());
    set("NoteName", mapped(r, customer::Type).trimmed());
    set("C_Linkman", mapped(r, customer::Linkman));
    set("C_Tel", mapped(r, customer::Tel));
    set("C_Address", mapped(r, customer::Address));
    set("C_BZ", mapped(r, customer::Remark));
    set("C_Personnel_Name", mapped(r, customer::Personnel));
    // what does not read as a number is no opening balance
    const tp::Currency opening = tp::Currency::fromDouble(mappedNumber(r, customer::Opening));
    // One amount fills both money fields, so they start out equal.
    ds.FieldByName(QStringLiteral("C_Money")).setAsCurrency(opening);
    ds.FieldByName(QStringLiteral("Customer_Qcje")).setAsCurrency(opening);
    for (const char* f : {"C_ZT", "C_Birthday", "CarNO"}) set(f, QString());
    set("C_Stop", false);
    set("xszk", 1.0);
    set("mr", false);
    set("mrsj", qint64(0));
    set("U_Name", U_Public::U_Name);
    ds.Post();
    const tp::OleVariant packet = ds.Data();
    callServer(&TServerMethods1Client::Update_Khxx, packet, 0);
}
