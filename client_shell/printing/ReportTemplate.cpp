/*
 * Keeps print templates as JSON files, decides which folder a template is read from or written to,
 * and lists the names a template may use. Loading builds a separate template and hands it over
 * only when every check has passed; saving replaces the old file only once the new one is
 * complete. A user's copy goes before the program's in every lookup, so finding, listing and
 * choosing a place to write have to agree on the same file names. The catalogue depends on the
 * folder and file name alone, not on what the template contains.
 */
#include "ReportTemplate.h"

#include "server_access/U_Public_Net.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

namespace tp::report {

namespace {

// Written at the root of each saved template and required when reading, so changing it would make
// existing files unreadable.
const QString FormatTag = QStringLiteral("tavrix-pelmo-template");

struct KindName {
    Item::Kind kind;
    const char* name;
};
// Used in both directions. A kind without an entry would be saved as "text" and come back as a
// text item, so a new kind needs its line here.
const KindName Kinds[] = {{Item::Kind::Text, "text"},   {Item::Kind::UpperMoney, "upperMoney"},
                          {Item::Kind::Line, "line"},   {Item::Kind::Rect, "rect"},
                          {Item::Kind::Image, "image"}, {Item::Kind::Barcode, "barcode"}};

QString kindName(Item::Kind k)
{
    for (const KindName& n : Kinds)
        if (n.kind == k) return QString::fromLatin1(n.name);
    return QStringLiteral("text");
}

// The spelling must match exactly, case included; k is left as it was when nothing matches.
bool kindFromName(const QString& s, Item::Kind& k)
{
    for (const KindName& n : Kinds)
        if (s == QLatin1String(n.name)) {
            k = n.kind;
            return true;
        }
    return false;
}

// Stored as left, top, width and height, not as two corners; rectFrom() reads the same order.
QJsonArray rectJson(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
QRectF rectFrom(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    // Anything but four entries gives an empty rectangle, and the item is still accepted.
    if (a.size() != 4) return {};
    return {a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble()};
}

// Writes mostly what differs from a fresh Item, and itemFrom() fills the gaps from the same
// defaults. Changing a default in Item therefore changes how saved files that leave the value out
// are read.
QJsonObject itemJson(const Item& i)
{
    const Item d;
    QJsonObject o{{"kind", kindName(i.kind)}, {"rect", rectJson(i.rect)}};
    if (!i.text.isEmpty()) o["text"] = i.text;
    if (!i.format.isEmpty()) o["format"] = i.format;
    if (!i.fontFamily.isEmpty()) o["font"] = i.fontFamily;
    if (i.fontSize != d.fontSize) o["size"] = i.fontSize;
    if (i.bold) o["bold"] = true;
    if (i.align != d.align) o["align"] = i.align;
    if (i.frame) o["frame"] = true;
    if (i.lineWidth != d.lineWidth) o["lineWidth"] = i.lineWidth;
    // Saved for barcodes alone; on other kinds these two values return to their defaults after a
    // reload.
    if (i.kind == Item::Kind::Barcode) {
        o["symbology"] = i.symbology;
        o["showText"] = i.showText;
    }
    return o;
}

// Only an unknown kind is refused, with the reason in why. A value that is missing or of the wrong
// type takes its default.
bool itemFrom(const QJsonObject& o, Item& i, QString& why)
{
    const Item d;
    if (!kindFromName(o.value("kind").toString(), i.kind)) {
        why = QStringLiteral("未知的项目类型 ") + o.value("kind").toString();
        return false;
    }
    i.rect = rectFrom(o.value("rect"));
    i.text = o.value("text").toString();
    i.format = o.value("format").toString();
    i.fontFamily = o.value("font").toString();
    i.fontSize = o.value("size").toDouble(d.fontSize);
    i.bold = o.value("bold").toBool(false);
    i.align = o.value("align").toString(d.align);
    i.frame = o.value("frame").toBool(false);
    i.lineWidth = o.value("lineWidth").toDouble(d.lineWidth);
    i.symbology = o.value("symbology").toString(d.symbology);
    i.showText = o.value("showText").toBool(true);
    return true;
}

QString programFolder(const QString& folder) { return QDir(U_Public::ProgramFolder()).filePath(folder); }

} // namespace

// Fills a template of its own and assigns it at the very end, so after a failure the caller still
// has the old one. error may be null.
bool fromJson(const QByteArray& json, Template& out, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Catches text that is not JSON. A valid array passes here but gives an empty root object, and
    // so fails at the format mark below.
    if (doc.isNull()) return fail(QStringLiteral("格式错误：") + pe.errorString());
    const QJsonObject root = doc.object();
    if (root.value("format").toString() != FormatTag) return fail(QStringLiteral("不是打印模板"));
    Template t;
    // A missing version reads as 0 and is refused, as is one higher than this program knows.
    t.version = root.value("version").toInt(0);
    if (t.version < 1 || t.version > FormatVersion)
        return fail(QStringLiteral("模板版本 %1 不受支持").arg(t.version));
    t.description = root.value("description").toString();
    const QJsonObject page = root.value("page").toObject();
    const QJsonArray size = page.value("size").toArray();
    // A list of another length is ignored and the template's default size stays; the margins below
    // are treated the same way.
    if (size.size() == 2) t.pageSize = QSizeF(size[0].toDouble(), size[1].toDouble());
    t.landscape = page.value("orientation").toString() == QLatin1String("landscape");
    const QJsonArray m = page.value("margins").toArray();
    // The order is left, top, right, bottom, as toJson() writes it.
    if (m.size() == 4) t.margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
    t.printer = page.value("printer").toString();
    t.copies = qMax(1, page.value("copies").toInt(1));
    // Entries that are not numbers read as 0, so they are caught here too.
    if (t.pageSize.width() <= 0 || t.pageSize.height() <= 0) return fail(QStringLiteral("纸张大小无效"));
    // The mere presence of this key turns label printing on, even if the object is empty.
    if (root.contains("labels")) {
        const QJsonObject l = root.value("labels").toObject();
        t.labels.enabled = true;
        const QJsonArray ls = l.value("size").toArray();
        if (ls.size() == 2) {
            t.labels.labelWidth = ls[0].toDouble();
            t.labels.labelHeight = ls[1].toDouble();
        }
        // Held between 1 and 3, so 0 becomes 1 and 5 becomes 3. The label layout divides by this
        // number and relies on it not being zero.
        t.labels.columns = qBound(1, l.value("columns").toInt(1), 3);
        const QJsonArray g = l.value("gap").toArray();
        if (g.size() == 2) {
            t.labels.gapX = g[0].toDouble();
            t.labels.gapY = g[1].toDouble();
        }
        if (t.labels.labelWidth <= 0 || t.labels.labelHeight <= 0) return fail(QStringLiteral("标签大小无效"));
    }
    // One item of unknown kind refuses the whole template. Band types are not checked: the page
    // layout prints a band of a type it does not know once, in its place.
    for (const QJsonValue& bv : root.value("bands").toArray()) {
        const QJsonObject bo = bv.toObject();
        Band b;
        b.type = bo.value("type").toString(b.type);
        b.source = bo.value("source").toString();
        b.height = bo.value("height").toDouble(b.height);
        for (const QJsonValue& iv : bo.value("items").toArray()) {
            Item i;
            QString why;
            if (!itemFrom(iv.toObject(), i, why)) return fail(why);
            b.items.append(i);
        }
        t.bands.append(b);
    }
    out = t;
    return true;
}

// The counterpart of fromJson(). An empty printer name, a single copy and an empty band source are
// left out, as reading gives the same values without them.
QByteArray toJson(const Template& t)
{
    QJsonObject page{{"size", QJsonArray{t.pageSize.width(), t.pageSize.height()}},
                     {"orientation", t.landscape ? "landscape" : "portrait"},
                     {"margins", QJsonArray{t.margins.left(), t.margins.top(), t.margins.right(), t.margins.bottom()}}};
    if (!t.printer.isEmpty()) page["printer"] = t.printer;
    if (t.copies != 1) page["copies"] = t.copies;
    // The version is the one the template carries, so saving does not raise it by itself.
    QJsonObject root{{"format", FormatTag}, {"version", t.version}, {"description", t.description}, {"page", page}};
    // The key must be absent for an ordinary page, because its presence alone would turn it into a
    // label sheet on reading. The label measures of such a template are not kept.
    if (t.labels.enabled)
        root["labels"] = QJsonObject{{"size", QJsonArray{t.labels.labelWidth, t.labels.labelHeight}},
                                     {"columns", t.labels.columns},
                                     {"gap", QJsonArray{t.labels.gapX, t.labels.gapY}}};
    QJsonArray bands;
    for (const Band& b : t.bands) {
        QJsonObject bo{{"type", b.type}, {"height", b.height}};
        if (!b.source.isEmpty()) bo["source"] = b.source;
        QJsonArray items;
        for (const Item& i : b.items) items.append(itemJson(i));
        bo["items"] = items;
        bands.append(bo);
    }
    root["bands"] = bands;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Both messages name the file, and for one that can be read but not used the reason from
// fromJson() is added. out stays unchanged on failure.
bool loadFile(const QString& path, Template& out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("打印模板 %1 不存在或无法读取").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QString why;
    if (!fromJson(f.readAll(), out, &why)) {
        if (error) *error = QStringLiteral("打印模板 %1 无法使用：%2").arg(QDir::toNativeSeparators(path), why);
        return false;
    }
    return true;
}

bool saveFile(const QString& path, const Template& t, QString* error)
{
    // The file cannot be created in a folder that does not exist, and the user's folder may be
    // missing before the first save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    // The data goes to a temporary file that takes the place of the old one on commit, so a failed
    // write leaves the previous template intact. The order of the three steps matters, and the
    // first failure skips the rest.
    if (!f.open(QIODevice::WriteOnly) || f.write(toJson(t)) < 0 || !f.commit()) {
        if (error) *error = QStringLiteral("打印模板 %1 无法保存：%2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

// Uses the same pattern as Resolver::expand(), and the two must stay alike for a check to see the
// names that printing fills. "[P_ID] [ P_Name ]" gives P_ID and P_Name; a name used twice is
// listed twice.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QStringList names;
    for (auto it = re.globalMatch(text); it.hasNext();) names << it.next().captured(1).trimmed();
    return names;
}

// Any folder part is dropped and the result always ends in Extension: "xsd.fr3" and "xsd" lead to
// the same file.
QString fileName(const QString& name)
{
    QString base = QFileInfo(name).fileName();
    const int dot = base.lastIndexOf(u'.');
    // label sheet names hold dots of their own ("一行三枚(10.5*2.55)"): only a known extension goes
    if (dot > 0) {
        const QString ext = base.mid(dot).toLower();
        if (ext == QLatin1String(".rmf") || ext == QLatin1String(".fr3") || ext == Extension) base.truncate(dot);
    }
    return base + Extension;
}

// An environment variable can move the user's templates elsewhere; an empty one counts as not set.
// The folder is not created here, saveFile() does that.
QString userFolder(const QString& folder)
{
    const QString forced = qEnvironmentVariable("TP_SETTINGS_DIR");
    const QString base = forced.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) : forced;
    return QDir(base).filePath(folder);
}

// The user's own copy hides the program's template of the same name. Without such a copy the
// program's path is returned even if no file is there, so the caller learns of it on opening.
QString findPath(const QString& folder, const QString& name)
{
    const QString file = fileName(name);
    const QString perUser = QDir(userFolder(folder)).filePath(file);
    if (QFileInfo::exists(perUser)) return perUser;
    return QDir(programFolder(folder)).filePath(file);
}

// Gives the path to save under. A template that may be changed is saved where it was found; for a
// missing one the folder decides.
QString writablePath(const QString& folder, const QString& name)
{
    const QString found = findPath(folder, name);
    const QFileInfo info(found);
    const QFileInfo dir(info.absolutePath());
    if (info.exists() ? info.isWritable() : dir.isWritable()) return found;
    // The program's file cannot be written, so the change becomes a user's copy, which findPath()
    // prefers from then on.
    return QDir(userFolder(folder)).filePath(fileName(name));
}

// A name found in both folders is listed once, matching findPath(), which would open the user's
// copy. A folder that does not exist adds nothing.
QStringList list(const QString& folder)
{
    QSet<QString> seen;
    QStringList names;
    for (const QString& dir : {userFolder(folder), programFolder(folder)}) {
        const QFileInfoList files =
            QDir(dir).entryInfoList({QStringLiteral("*") + Extension}, QDir::Files | QDir::Readable);
        for (const QFileInfo& f : files)
            if (!seen.contains(f.fileName())) {
                seen.insert(f.fileName());
                names << f.fileName();
            }
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

// The words that the renderer works out by itself, in any case. For a sum the brackets must hold a
// plain field name, with blanks allowed around it: "sum( zje )" passes, "SUM()" does not.
bool isBuiltinName(const QString& name)
{
    static const QRegularExpression sum(QStringLiteral("^SUM\\(\\s*[A-Za-z_][A-Za-z0-9_]*\\s*\\)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QString n = name.toUpper();
    return n == QLatin1String("PAGE") || n == QLatin1String("PAGES") || n == QLatin1String("ROW") ||
           n == QLatin1String("COUNT") || sum.match(name).hasMatch();
}

// Starts from lists shared by several documents and adds what is special to each. The texts have
// to match the names under which the values are supplied, character for character, since variables
// are looked up exactly.
Catalogue catalogueFor(const QString& folder, const QString& name)
{
    const QStringList company{"单位名称", "单位地址", "邮政编码", "单位联系电话", "传真号码", "网址"};
    // the lines of a document form and those of a reprint
    const QStringList lines{"P_ID", "P_Name", "P_Type", "P_Unit", "T_P_Unit", "P_Brand", "T_P_Tm", "dj",
                            "sl", "dzl", "zhj", "zje", "ch", "ys", "pz", "InvoiceNO", "id", "w_name",
                            "Personnel_Name", "Date_Time", "u_name", "bz", "P_Tm", "P_pz", "P_gn"};
    const QStringList orderLines{"P_ID", "P_Name", "P_Type", "T_P_Unit", "P_Brand", "T_P_Tm", "dj", "sl",
                                 "zje", "ch", "ys", "pz", "bz", "P_Tm", "dzl", "p_gn"};
    Catalogue c;
    // Label templates share one set of fields whatever they are called, so the name is not looked
    // at.
    if (folder.compare(QLatin1String("BarCode"), Qt::CaseInsensitive) == 0) {
        c.variables = QStringList{};
        c.lineFields = {"商品编号", "商品名称", "条码", "单价", "会员价", "单位", "规格", "型号", "产地", "类型", "基本配置"};
        return c;
    }
    // fileName() always appends the extension, so cutting off its length leaves the bare name:
    // "XSD.fr3" becomes "xsd".
    const QString base = fileName(name).chopped(Extension.size()).toLower();
    const QStringList party{"联系人", "联系电话", "联系地址", "日期", "单号"};
    const QStringList tail{"优惠金额", "欠款金额", "预付款扣除", "发票号"};
    const QStringList end{"备注", "结算方式", "操作员"};
    // The trade documents have the same fields in the same order and differ in five captions: the
    // other party, the warehouse, the amount due, the amount paid and the debt.
    auto trade = [&](const QString& who, const QString& ware, const QString& due, const QString& paid, const QString& owe) {
        return company + QStringList{who} + party + QStringList{ware, "经办人", due, paid} + tail + QStringList{owe} + end;
    };
    // A return turns the money around: the purchase has 应付金额 and its return 应收金额, while the sale
    // and its return have them the other way.
    if (base == "rkd" || base == "rkd_wch") c.variables = trade("供货商", "收货仓库", "应付金额", "实付金额", "供货商欠款");
    else if (base == "thd" || base == "thd_wch") c.variables = trade("供货商", "收货仓库", "应收金额", "实收金额", "供货商欠款");
    else if (base == "xsd" || base == "xsd_wch") c.variables = trade("客户", "出货仓库", "应收金额", "实收金额", "客户欠款");
    else if (base == "xsthd" || base == "xsthd_wch") c.variables = trade("客户", "收货仓库", "应付金额", "实付金额", "客户欠款");
    else if (base == "khjh") c.variables = trade("客户", "借出仓库", "应收金额", "实收金额", "客户欠款");
    else if (base == "xshhd") {
        // An exchange has a warehouse and a total for each direction. The goods handed out are a
        // second list of rows with the same fields, next to the ordinary lines set at the end.
        c.variables = company + QStringList{"客户"} + party +
                      QStringList{"退回仓库", "换出仓库", "经办人", "退回总额", "换出总额", "应收金额", "实收金额"} + tail +
                      QStringList{"客户欠款"} + end;
        c.issuedFields = lines;
    } else if (base == "xsdd" || base == "cgdd") {
        // Only two names reach this branch, so one flag settles party, warehouse and debt.
        const bool sale = base == "xsdd";
        c.variables = company + QStringList{sale ? "客户" : "供货商"} + party +
                      QStringList{sale ? "出货仓库" : "收货仓库", "经办人", "订货金额", "预付订金", sale ? "客户欠款" : "供货商欠款"} + end;
        // Orders have their own line fields, and the early return keeps the common list below from
        // replacing them.
        c.lineFields = orderLines;
        return c;
    } else if (base == "bsd" || base == "byd")
        c.variables = company + QStringList{"日期", "单号", base == "bsd" ? "报损仓库" : "报溢仓库", "经办人", "操作员"};
    else if (base == "dbd") c.variables = company + QStringList{"日期", "单号", "发货仓库", "收货仓库", "经办人", "操作员"};
    else if (base == "posxp" || base == "posdj") {
        // the terminal's receipts: the sale's lines and its member row
        c.variables = QStringList{"单号", "经办人", "收银员", "单据日期", "仓库名称", "实收金额", "找零金额", "现金付款",
                                            "储值卡付款", "信用卡付款", "代金券付款", "优惠金额", "积分付款", "支付宝", "微信",
                                            "其它1", "其它2", "订单号", "会员编号", "会员姓名", "会员类型", "累计消费", "卡内余额",
                                            "会员积分", "本次积分", "联系电话", "联系地址"};
        c.lineFields = {"P_ID", "P_Name", "T_P_Unit", "P_Unit", "dj", "sl", "dzl", "zhj", "zje", "T_P_Tm", "ch", "ys", "pz", "DW_ID", "bz"};
        // Only the receipts have fields of a member row; the other documents leave this list
        // empty.
        c.memberFields = {"M_ID", "M_Name", "M_Consume", "M_Money", "M_Integral", "M_Tel", "M_Address", "M_Type"};
        return c;
    } else if (base == "skd")
        return {{"收款单位", "附加内容", "金额大写", "金额小写", "付款单位", "经办人", "结算方式", "操作员", "收款日期"}, {}, {}};
    else if (base == "fkd")
        return {{"付款单位", "附加内容", "金额大写", "金额小写", "收款单位", "经办人", "结算方式", "操作员", "付款日期"}, {}, {}};
    else if (base == "wxdj" || base == "wxjs1") {
        // the repair receipts: the order's intake values, and on the pickup receipt its settlement;
        // the prints also set the serial, make and new serial as "配件序列号", "配件品牌", "新序列号"
        QStringList v{"维修单号", "客户名称", "联系人", "联系电话", "联系地址", "手机串号", "颜色", "购买日期", "保修状态",
                      "手机品牌", "配置", "其它信息", "登记日期", "维修状态", "经办人", "故障说明", "备注信息"};
        // The settlement names belong to the pickup receipt alone; on the intake receipt they
        // would name nothing.
        if (base == "wxjs1")
            v << QStringList{"新串号", "维修员工", "取机日期", "结算经办人", "维修金额", "付款方式", "客户实付金额", "维修措施"};
        return {v, {}, {}};
    } else return c; // a template of another subsystem: nothing known here
    // Reached by the trade, exchange and stock documents; the branches with other line fields, or
    // with none, have returned before.
    c.lineFields = lines;
    return c;
}

} // namespace tp::report
