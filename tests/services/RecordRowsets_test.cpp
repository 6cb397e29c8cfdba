/*
 * Pins down the exact answers of the record services. For five kinds, a record is added, read and
 * edited, and then its list row, its item row and the edited fields in its history are compared
 * with literal texts. Compact first reduces each rowset in data_ to a line of column names and
 * types followed by the untouched rows, which keeps the expected texts short without hiding a
 * change in order, case or number format. Two more tests cover the lists that are calculated from
 * several records and the refusal of a custody account kind without a fund account.
 */
#include "ServicesFixture.h"

#include <QRegularExpression>

namespace {

// The answers of each record kind as the plug-in receives them, to the byte: the rowsets of its
// list and item (each column's name and wire type in order, then every row as written) and the
// fields its history tracks, with their captions, order and texts.
struct TKindCase
{
    const char *Ywlx;
    const char *Add;
    const char *Edit;
    const char *Item;
    // Attributes and not a finished document, as no record number exists yet; the fund kinds put
    // ItemID="0" in here themselves.
    TAttributes Added;
    // Takes the number that the add returned and builds the edit from values that differ from
    // those in Added.
    std::function<QString(int id)> Edited;
    std::function<QString(int id)> ItemDoc;
    const char *List;     // the list's service and document
    QString ListDoc;
    QString ListRowset;   // %1 stands for the record's number
    // Compared with the list, the item has its own column order and, in the fund kinds, its own
    // letter case, and it leaves out l_version, with which the list ends.
    QString ItemRowset;
    // Follows the order of the record's columns, not that of the document: GZ sends drgzbd before
    // qqcb, yet en_gzzz comes after en_qqcb. Fields that keep their value have no line, so only
    // GZ, whose edit moves the record to another set, lists l_ztbh.
    QStringList History;  // of the edit: "column caption: old -> new"
};

// One list service answers for GZ, JS, ZJBD and ZJJX, and the kind passed here decides which
// columns come back. Both sets are asked for because the GZ edit moves its record from set 1 to
// set 2, and the range covers all of May 2031, where the records lie before and after the edit.
QString FlowList(const char *kind)
{
    return Doc({{"ztbh", QStringLiteral("1,2")}, {"begindate", QStringLiteral("2031-05-01")}, {"enddate", QStringLiteral("2031-05-31")},
                {"ywlx", QString::fromLatin1(kind)}});
}

// Adds the number without looking for one already present, so the attributes passed in must not
// contain that name; this is why the edited values of the fund kinds below have no ItemID while
// their Added lists do.
TAttributes Prepended(const char *name, int id, TAttributes attributes)
{
    attributes.insert(attributes.begin(), {name, QString::number(id)});
    return attributes;
}

// Has the signature of ItemDoc, so both fund kinds use it directly, without a lambda.
QString FundItem(int id)
{
    return Doc({{"ItemID", QString::number(id)}, {"Date", QString()}, {"Verify", QStringLiteral("1")}}, "Params");
}

// The unnamed namespace keeps this function and its types local to the file, so another test file
// can have its own Cases.
std::vector<TKindCase> Cases()
{
    // The inner function copies the pointer, not the text, which is sound for the string literals
    // passed below.
    const auto byId = [](const char *name) { return [name](int id) { return Doc({{name, QString::number(id)}}); }; };
    // The values after the edit. Each of the nine differs from the added one, so the history must
    // show nine lines. Amounts are sent as short as possible and expected with two decimals:
    // drgzbd 11.5 comes back as en_gzzz="11.50" and qqsz -4 as en_qqsz="-4.00".
    const TAttributes valuation{{"ztbh", QStringLiteral("2")}, {"rq", QStringLiteral("2031-05-07")}, {"qqlx", QStringLiteral("2")},
                                {"jyds", QStringLiteral("A002")}, {"hybh", QStringLiteral("G-2")}, {"drgzbd", QStringLiteral("11.5")},
                                {"ljgz", QStringLiteral("12.25")}, {"qqcb", QStringLiteral("2000")}, {"qqsz", QStringLiteral("-4")}};
    // The edit also moves qqcb from 0 to 7. The item row shows it as en_qqcb="7.00", but the
    // expected history has no line for it and the JS list has no such column: for this kind the
    // caption 期权成本 belongs to en_jscb, which goes from 300.00 to 400.00. The added record names
    // its counterparty as 无, which the history gives as an empty old value, hence the two spaces
    // in front of the arrow.
    const TAttributes settlement{{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-05-07")}, {"qqlx", QStringLiteral("3")},
                                 {"jyds", QStringLiteral("A003")}, {"hybh", QStringLiteral("J-2")}, {"jsje", QStringLiteral("600")},
                                 {"qqcb", QStringLiteral("7")}, {"jskjszh", QStringLiteral("3")}, {"zjzh", QStringLiteral("622201001")},
                                 {"qljszzh", QStringLiteral("2")}, {"jscb", QStringLiteral("400")}};
    // Covers the looser spellings this kind accepts. The amount '1,234.50' has a thousands
    // separator and is expected back as 1234.50; vc_qljszzh is bare here but quoted in the add,
    // and the history still reads 3 -> 1. The quoted empty vc_zjzh clears the account, so the
    // history line ends after the arrow and the rows drop the attribute.
    const TAttributes opening{{"l_ztbh", QStringLiteral("1")}, {"d_rq", QStringLiteral("20310507")}, {"vc_jydsf", QStringLiteral("'A001'")},
                              {"vc_qqlx", QStringLiteral("1")}, {"vc_hybh", QStringLiteral("'K-2'")}, {"en_bbqqcb", QStringLiteral("'1,234.50'")},
                              {"vc_qljszzh", QStringLiteral("1")}, {"vc_zjzh", QStringLiteral("''")}};
    // All four amounts change, among them a negative one, so a mix-up between the columns would
    // show: 1.1, 2.2, 3.3 and -4 must come back as EN_ZJLX, EN_BZJ, EN_BFJ and EN_TGH. The rowsets
    // use upper case for these names, the history lower case.
    const TAttributes change{{"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJBD")}, {"ztbh", QStringLiteral("1")},
                             {"jydsf", QStringLiteral("A002")}, {"sDate", QStringLiteral("2031-05-07")}, {"zjzh", QStringLiteral("622201002")},
                             {"zjlxbd", QStringLiteral("1.1")}, {"bzjbd", QStringLiteral("2.2")}, {"bfjbd", QStringLiteral("3.3")},
                             {"tghbd", QStringLiteral("-4")}};
    // The move to account kind 3 brings a fund account with it, as that kind is refused without
    // one. The history captions vc_jskjszh as 结息账户 here and as 结算款交收账户 for JS, so captions depend
    // on the kind. The amount is typed float in the list and number in the item.
    const TAttributes interest{{"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJJX")}, {"ztbh", QStringLiteral("1")},
                               {"jydsf", QStringLiteral("A003")}, {"sDate", QStringLiteral("2031-05-07")}, {"zjzh", QStringLiteral("622201001")},
                               {"jskjszh", QStringLiteral("3")}, {"jxje", QStringLiteral("-10")}};
    // GZ and JS share the item service and so its column line. The header names the columns of
    // both, while a row leaves out those without a value: a GZ row has no en_jscb, a JS row no
    // en_gzzz.
    const QString flowItem = QStringLiteral(
        "l_bh:int ywlx:string d_rq:dateTime l_ztbh:int vc_jydsf:string vc_qqlx:string vc_hybh:string en_qqcb:number en_ljgz:number"
        " en_gzzz:number en_qqsz:number en_jscb:number en_jsje:number vc_jskjszh:string vc_qljszzh:string vc_zjzh:string"
        " vc_zjzhmc:string vc_llr:string vc_fhr:string l_clbz:int state:int\n");
    // The functions below capture the edited values by copy, since they are called after this
    // function has returned and its locals are gone. In the rows, l_version="2" reflects the add
    // and one edit, and vc_fhr is missing because nobody has verified the record.
    return {
        {"GZ", "CWQQ_GZLS_Add", "CWQQ_GZLS_Edit", "CWQQ_GZLS_ITEM",
         {{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-05-06")}, {"qqlx", QStringLiteral("1")}, {"jyds", QStringLiteral("A001")},
          {"hybh", QStringLiteral("G-1")}, {"drgzbd", QStringLiteral("1.5")}, {"ljgz", QStringLiteral("2.25")}, {"qqcb", QStringLiteral("1000")},
          {"qqsz", QStringLiteral("-3")}},
         [valuation](int id) { return Doc(Prepended("id", id, valuation)); }, byId("id"), "CWQQ_GZLS_List", FlowList("GZ"),
         QStringLiteral("l_bh:int d_rq:dateTime l_ztbh:int vc_jydsf:string vc_qqlx:string vc_hybh:string en_qqcb:number en_ljgz:number"
                        " en_gzzz:number en_qqsz:number vc_llr:string vc_fhr:string l_clbz:int state:int l_version:int\n"
                        "<z:row l_bh=\"%1\" d_rq=\"2031-05-07T00:00:00\" l_ztbh=\"2\" vc_jydsf=\"A002\" vc_qqlx=\"2\" vc_hybh=\"G-2\""
                        " en_qqcb=\"2000.00\" en_ljgz=\"12.25\" en_gzzz=\"11.50\" en_qqsz=\"-4.00\" vc_llr=\"zhangsan\" l_clbz=\"1\" state=\"0\""
                        " l_version=\"2\"/>\n"),
         flowItem + QStringLiteral("<z:row l_bh=\"%1\" ywlx=\"GZ\" d_rq=\"2031-05-07T00:00:00\" l_ztbh=\"2\" vc_jydsf=\"A002\" vc_qqlx=\"2\""
                                   " vc_hybh=\"G-2\" en_qqcb=\"2000.00\" en_ljgz=\"12.25\" en_gzzz=\"11.50\" en_qqsz=\"-4.00\" vc_llr=\"zhangsan\""
                                   " l_clbz=\"1\" state=\"0\"/>\n"),
         {QStringLiteral("l_ztbh 账套编号: 1 -> 2"), QStringLiteral("d_rq 估值日期: 2031-05-06 -> 2031-05-07"),
          QStringLiteral("vc_jydsf 交易对手方: A001 -> A002"), QStringLiteral("vc_qqlx 期权类型: 1 -> 2"), QStringLiteral("vc_hybh 合约编号: G-1 -> G-2"),
          QStringLiteral("en_qqcb 期权成本: 1000.00 -> 2000.00"), QStringLiteral("en_ljgz 期权累计估增: 2.25 -> 12.25"),
          QStringLiteral("en_gzzz 当日估值变动: 1.50 -> 11.50"), QStringLiteral("en_qqsz 期权市值: -3.00 -> -4.00")}},
        {"JS", "CWQQ_JSLS_Add", "CWQQ_JSLS_Edit", "CWQQ_GZLS_ITEM",
         {{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-05-06")}, {"qqlx", QStringLiteral("1")}, {"jyds", QStringLiteral("无")},
          {"hybh", QStringLiteral("J-1")}, {"jsje", QStringLiteral("500.5")}, {"qqcb", QStringLiteral("0")}, {"jskjszh", QStringLiteral("1")},
          {"zjzh", QString()}, {"qljszzh", QStringLiteral("5")}, {"jscb", QStringLiteral("300")}},
         [settlement](int id) { return Doc(Prepended("id", id, settlement)); }, byId("id"), "CWQQ_GZLS_List", FlowList("JS"),
         QStringLiteral("l_bh:int d_rq:dateTime l_ztbh:int vc_jydsf:string vc_qqlx:string vc_hybh:string en_jscb:number en_jsje:number"
                        " vc_jskjszh:string vc_qljszzh:string vc_zjzh:string vc_zjzhmc:string vc_llr:string vc_fhr:string l_clbz:int state:int"
                        " l_version:int\n"
                        "<z:row l_bh=\"%1\" d_rq=\"2031-05-07T00:00:00\" l_ztbh=\"1\" vc_jydsf=\"A003\" vc_qqlx=\"3\" vc_hybh=\"J-2\""
                        " en_jscb=\"400.00\" en_jsje=\"600.00\" vc_jskjszh=\"3\" vc_qljszzh=\"2\" vc_zjzh=\"622201001\" vc_zjzhmc=\"托管银行存款户\""
                        " vc_llr=\"zhangsan\" l_clbz=\"1\" state=\"0\" l_version=\"2\"/>\n"),
         flowItem + QStringLiteral("<z:row l_bh=\"%1\" ywlx=\"JS\" d_rq=\"2031-05-07T00:00:00\" l_ztbh=\"1\" vc_jydsf=\"A003\" vc_qqlx=\"3\""
                                   " vc_hybh=\"J-2\" en_qqcb=\"7.00\" en_jscb=\"400.00\" en_jsje=\"600.00\" vc_jskjszh=\"3\" vc_qljszzh=\"2\""
                                   " vc_zjzh=\"622201001\" vc_zjzhmc=\"托管银行存款户\" vc_llr=\"zhangsan\" l_clbz=\"1\" state=\"0\"/>\n"),
         {QStringLiteral("d_rq 估值日期: 2031-05-06 -> 2031-05-07"), QStringLiteral("vc_jydsf 交易对手方:  -> A003"),
          QStringLiteral("vc_qqlx 期权类型: 1 -> 3"), QStringLiteral("vc_hybh 合约编号: J-1 -> J-2"), QStringLiteral("en_jscb 期权成本: 300.00 -> 400.00"),
          QStringLiteral("en_jsje 结算金额: 500.50 -> 600.00"), QStringLiteral("vc_jskjszh 结算款交收账户: 1 -> 3"),
          QStringLiteral("vc_qljszzh 权利金收支账户: 5 -> 2"), QStringLiteral("vc_zjzh 资金账户:  -> 622201001")}},
        {"KCLS", "CWQQ_KCLS_Insert", "CWQQ_KCLS_ItemUpdate", "CWQQ_KCLS_Item",
         {{"l_ztbh", QStringLiteral("1")}, {"d_rq", QStringLiteral("20310506")}, {"vc_jydsf", QStringLiteral("'A002'")}, {"vc_qqlx", QStringLiteral("3")},
          {"vc_hybh", QStringLiteral("'K-1'")}, {"en_bbqqcb", QStringLiteral("'-5.00'")}, {"vc_qljszzh", QStringLiteral("'3'")},
          {"vc_zjzh", QStringLiteral("'622201001'")}},
         [opening](int id) { return Doc(Prepended("l_bh", id, opening)); }, byId("ID"), "CWQQ_KCLS_List",
         Doc({{"ztbh", QStringLiteral("1,2")}, {"begindate", QStringLiteral("2031-05-01")}, {"enddate", QStringLiteral("2031-05-31")}}),
         QStringLiteral("l_bh:int d_rq:dateTime l_ztbh:int vc_jyds:string vc_jydsf:string vc_qqlx:string vc_hybh:string en_bbqqcb:number"
                        " vc_qljszzh:string vc_zjzh:string vc_zjzhmc:string vc_llr:string vc_fhr:string l_clbz:int state:int l_version:int\n"
                        "<z:row l_bh=\"%1\" d_rq=\"2031-05-07T00:00:00\" l_ztbh=\"1\" vc_jyds=\"A001\" vc_jydsf=\"A001\" vc_qqlx=\"1\" vc_hybh=\"K-2\""
                        " en_bbqqcb=\"1234.50\" vc_qljszzh=\"1\" vc_llr=\"zhangsan\" l_clbz=\"1\" state=\"0\" l_version=\"2\"/>\n"),
         QStringLiteral("l_bh:int l_ztbh:int d_rq:dateTime vc_jydsf:string vc_qqlx:string vc_hybh:string en_bbqqcb:number vc_qljszzh:string"
                        " vc_zjzh:string vc_zjzhmc:string vc_llr:string vc_fhr:string l_clbz:int state:int\n"
                        "<z:row l_bh=\"%1\" l_ztbh=\"1\" d_rq=\"2031-05-07T00:00:00\" vc_jydsf=\"A001\" vc_qqlx=\"1\" vc_hybh=\"K-2\""
                        " en_bbqqcb=\"1234.50\" vc_qljszzh=\"1\" vc_llr=\"zhangsan\" l_clbz=\"1\" state=\"0\"/>\n"),
         {QStringLiteral("d_rq 估值日期: 2031-05-06 -> 2031-05-07"), QStringLiteral("vc_jydsf 交易对手方: A002 -> A001"),
          QStringLiteral("vc_qqlx 期权类型: 3 -> 1"), QStringLiteral("vc_hybh 合约编号: K-1 -> K-2"), QStringLiteral("en_bbqqcb 期权成本: -5.00 -> 1234.50"),
          QStringLiteral("vc_qljszzh 权利金收支账户: 3 -> 1"), QStringLiteral("vc_zjzh 资金账户: 622201001 -> ")}},
        {"ZJBD", "VyZJBD_Add_CWQQ", "VyZJBD_Edit_CWQQ", "VyZJBD_Item",
         {{"ItemID", QStringLiteral("0")}, {"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJBD")}, {"ztbh", QStringLiteral("1")},
          {"jydsf", QStringLiteral("A001")}, {"sDate", QStringLiteral("2031-05-06")}, {"zjzh", QStringLiteral("622201001")},
          {"zjlxbd", QStringLiteral("0.1")}, {"bzjbd", QStringLiteral("0.2")}, {"bfjbd", QStringLiteral("0.3")}, {"tghbd", QStringLiteral("-1")}},
         [change](int id) { return Doc(Prepended("ItemID", id, change)); }, FundItem, "CWQQ_GZLS_List", FlowList("ZJBD"),
         QStringLiteral("l_bh:int d_rq:dateTime l_ztbh:int vc_jydsf:string EN_ZJLX:number EN_BZJ:number EN_BFJ:number EN_TGH:number"
                        " vc_zjzh:string vc_zjzhmc:string vc_llr:string vc_fhr:string l_clbz:int state:int l_version:int\n"
                        "<z:row l_bh=\"%1\" d_rq=\"2031-05-07T00:00:00\" l_ztbh=\"1\" vc_jydsf=\"A002\" EN_ZJLX=\"1.10\" EN_BZJ=\"2.20\""
                        " EN_BFJ=\"3.30\" EN_TGH=\"-4.00\" vc_zjzh=\"622201002\" vc_zjzhmc=\"期权保证金存款户\" vc_llr=\"zhangsan\" l_clbz=\"1\""
                        " state=\"0\" l_version=\"2\"/>\n"),
         QStringLiteral("l_bh:int l_ztbh:int VC_JYDSF:string D_RQ:dateTime VC_ZJZH:string vc_zjzhmc:string EN_ZJLX:number EN_BZJ:number"
                        " EN_BFJ:number EN_TGH:number vc_llr:string vc_fhr:string l_clbz:int state:int\n"
                        "<z:row l_bh=\"%1\" l_ztbh=\"1\" VC_JYDSF=\"A002\" D_RQ=\"2031-05-07T00:00:00\" VC_ZJZH=\"622201002\""
                        " vc_zjzhmc=\"期权保证金存款户\" EN_ZJLX=\"1.10\" EN_BZJ=\"2.20\" EN_BFJ=\"3.30\" EN_TGH=\"-4.00\" vc_llr=\"zhangsan\""
                        " l_clbz=\"1\" state=\"0\"/>\n"),
         {QStringLiteral("d_rq 估值日期: 2031-05-06 -> 2031-05-07"), QStringLiteral("vc_jydsf 交易对手方: A001 -> A002"),
          QStringLiteral("vc_zjzh 资金账户: 622201001 -> 622201002"), QStringLiteral("en_zjlx 资金利息变动: 0.10 -> 1.10"),
          QStringLiteral("en_bzj 保证金变动金额: 0.20 -> 2.20"), QStringLiteral("en_bfj 备付金变动金额: 0.30 -> 3.30"),
          QStringLiteral("en_tgh 托管户变动金额: -1.00 -> -4.00")}},
        {"ZJJX", "VyZJJX_Add_CWQQ", "VyZJJX_Edit_CWQQ", "VyZJJX_Item",
         {{"ItemID", QStringLiteral("0")}, {"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJJX")}, {"ztbh", QStringLiteral("1")},
          {"jydsf", QStringLiteral("A001")}, {"sDate", QStringLiteral("2031-05-06")}, {"zjzh", QString()}, {"jskjszh", QStringLiteral("1")},
          {"jxje", QStringLiteral("50")}},
         [interest](int id) { return Doc(Prepended("ItemID", id, interest)); }, FundItem, "CWQQ_GZLS_List", FlowList("ZJJX"),
         QStringLiteral("l_bh:int d_rq:dateTime l_ztbh:int vc_jydsf:string EN_JXJE:float VC_JSKJSZH:string vc_zjzh:string vc_zjzhmc:string"
                        " vc_llr:string vc_fhr:string l_clbz:int state:int l_version:int\n"
                        "<z:row l_bh=\"%1\" d_rq=\"2031-05-07T00:00:00\" l_ztbh=\"1\" vc_jydsf=\"A003\" EN_JXJE=\"-10.00\" VC_JSKJSZH=\"3\""
                        " vc_zjzh=\"622201001\" vc_zjzhmc=\"托管银行存款户\" vc_llr=\"zhangsan\" l_clbz=\"1\" state=\"0\" l_version=\"2\"/>\n"),
         QStringLiteral("l_bh:int l_ztbh:int VC_JYDSF:string D_RQ:dateTime VC_JSKJSZH:string VC_ZJZH:string vc_zjzhmc:string EN_JXJE:number"
                        " vc_llr:string vc_fhr:string l_clbz:int state:int\n"
                        "<z:row l_bh=\"%1\" l_ztbh=\"1\" VC_JYDSF=\"A003\" D_RQ=\"2031-05-07T00:00:00\" VC_JSKJSZH=\"3\" VC_ZJZH=\"622201001\""
                        " vc_zjzhmc=\"托管银行存款户\" EN_JXJE=\"-10.00\" vc_llr=\"zhangsan\" l_clbz=\"1\" state=\"0\"/>\n"),
         {QStringLiteral("d_rq 估值日期: 2031-05-06 -> 2031-05-07"), QStringLiteral("vc_jydsf 交易对手方: A001 -> A003"),
          QStringLiteral("vc_jskjszh 结息账户: 1 -> 3"), QStringLiteral("vc_zjzh 资金账户:  -> 622201001"),
          QStringLiteral("en_jxje 结息金额: 50.00 -> -10.00")}},
    };
}

// Each column as "name:type", then the rows as written. The datatype's other attributes are
// fixed per type by the writer (RowsetBuilder_test), so the type names them all.
QString Compact(const QString &xml)
{
    // Built once and reused. The pattern expects rs:number right after the name and the datatype
    // element right after that; a column written in another way drops out of the first line, and
    // the comparison with the expected text then fails.
    static const QRegularExpression column(QStringLiteral("<s:AttributeType name=\"([^\"]*)\" rs:number=\"\\d+\"><s:datatype dt:type=\"(\\w+)\""));
    QStringList columns;
    for (auto it = column.globalMatch(xml); it.hasNext();) {
        const auto match = it.next();
        columns.append(match.captured(1) + u':' + match.captured(2));
    }
    // The line break belongs to the marker, so the first row starts directly behind it.
    const qsizetype rows = xml.indexOf(QStringLiteral("<rs:data>\n"));
    const qsizetype end = xml.lastIndexOf(QStringLiteral("</rs:data>"));
    // A missing start or end gives -1 and is caught here. Returning the whole answer puts it into
    // the failure message, where an empty text would say nothing.
    if (rows < 0 || end < rows)
        return QStringLiteral("no rowset: ") + xml;
    // The start marker is 10 characters long: nine for the tag and one for the line break. With
    // the marker at 200 and the closing tag at 260, 50 characters are taken from 210 on. A rowset
    // without rows leaves just the column line and its line break.
    return columns.join(u' ') + u'\n' + xml.mid(rows + 10, end - rows - 10);
}

class RecordRowsets : public ServicesTest
{
protected:
    // The edit's fields in the history, as "column caption: old -> new".
    QStringList EditedFields(const char *ywlx, int id)
    {
        // Goes through the history service, so it replaces data_; callers must be done with an
        // earlier answer by then.
        const auto rs = Rows("CWQQ_LSJL_List", Doc({{"ywlx", QString::fromLatin1(ywlx)}, {"id", QString::number(id)}}));
        QStringList fields;
        // The check of rs inside the condition makes a failed read end in an empty list instead of
        // a null access.
        for (int row = 1; rs && row <= rs->RecordCount(); ++row) {
            // Leaves out the entry of the add, which has no field. Several edits would run
            // together in one list, so the caller edits a record once.
            if (Text(rs, row, "vc_czlx") == QStringLiteral("修改"))
                fields.append(QStringLiteral("%1 %2: %3 -> %4").arg(Text(rs, row, "vc_zd"), Text(rs, row, "vc_zdmc"), Text(rs, row, "vc_jz"),
                                                                   Text(rs, row, "vc_xz")));
        }
        return fields;
    }
};

TEST_P(RecordRowsets, EachKindAnswersItsListItemAndHistoryToTheByte)
{
    // The records stay in the books from one kind to the next, so the later lists also prove that
    // the kind filter works: the JS list must not show the GZ record.
    for (const TKindCase &c : Cases()) {
        SCOPED_TRACE(c.Ywlx);
        const int id = Call(c.Add, Doc(c.Added));
        ASSERT_GT(id, 0) << error_.toStdString();
        // Called for its effect, the session having the record in view before it edits it; the
        // rows are not looked at here.
        Rows(c.Item, c.ItemDoc(id));
        ASSERT_EQ(Call(c.Edit, c.Edited(id)), 0) << error_.toStdString();
        // A refusal answers with a negative number, so anything from 0 up counts as success for a
        // read, while the edit has to answer exactly 0.
        ASSERT_GE(Call(c.List, c.ListDoc), 0) << error_.toStdString();
        // The expected text has a single row, so another record of this kind in sets 1 and 2 in
        // May 2031 would break the comparison. It must also come before the next call, which puts
        // its own answer into data_.
        EXPECT_EQ(Compact(data_).toStdString(), c.ListRowset.arg(id).toStdString());
        ASSERT_GE(Call(c.Item, c.ItemDoc(id)), 0) << error_.toStdString();
        EXPECT_EQ(Compact(data_).toStdString(), c.ItemRowset.arg(id).toStdString());
        // Joined with line breaks, so a failure shows all fields at once and a missing, extra or
        // misplaced one is seen in context.
        EXPECT_EQ(EditedFields(c.Ywlx, id).join(u'\n').toStdString(), c.History.join(u'\n').toStdString());
    }
}

// The lists computed from the records, on a book whose set 1 holds only this test's records.
TEST_P(RecordRowsets, ContractDetailsAndFundBalancesAnswerToTheByte)
{
    const auto direct = Direct();
    // Balances and costs are sums over earlier records, so leftovers in set 1, even with dates
    // before the queried range, would change the expected numbers.
    for (const char *table : {"opening_flow", "option_flow", "fund_change", "fund_interest", "option_contract"})
        direct->Exec(QStringLiteral("DELETE FROM %1 WHERE l_ztbh = 1").arg(QLatin1String(table)));
    // Written to the table directly, past the services. Its amounts are whole hundredths: 123456
    // is expected back as en_hymybj="1234.56" and 4200 as en_jjqqcb="42.00".
    direct->Exec(QStringLiteral("INSERT INTO option_contract (l_ztbh, vc_hybh, vc_jydsf, vc_qqlx, vc_xybh, d_jyqsr, d_jydqr, vc_jslx, en_hymybj,"
                                " vc_bz, vc_bddm, vc_bdmc, en_jjqqcb) VALUES (1, 'K-1', 'A002', '3', 'ISDA-9', '2031-01-02', '2032-01-02',"
                                " '现金结算', 123456, 'CNY', '000300.SH', '云杉大盘指数', 4200)"));
    // Three records build the contract K-1: an opening of 1000 on May 5, a valuation of 1100.5 on
    // May 6 and a settlement on May 7 that takes 400 of the cost for 450.25. Two more build the
    // balances of A001: a fund change dated April 30, before the queried month, and interest of
    // 0.05 on May 6.
    const struct { const char *Service; TAttributes Params; } records[] = {
        {"CWQQ_KCLS_Insert", {{"l_ztbh", QStringLiteral("1")}, {"d_rq", QStringLiteral("20310505")}, {"vc_jydsf", QStringLiteral("'A002'")},
                              {"vc_qqlx", QStringLiteral("3")}, {"vc_hybh", QStringLiteral("'K-1'")}, {"en_bbqqcb", QStringLiteral("'1000'")},
                              {"vc_qljszzh", QStringLiteral("'3'")}, {"vc_zjzh", QStringLiteral("'622201001'")}}},
        {"CWQQ_GZLS_Add", {{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-05-06")}, {"qqlx", QStringLiteral("3")}, {"jyds", QStringLiteral("A002")},
                           {"hybh", QStringLiteral("K-1")}, {"drgzbd", QStringLiteral("1")}, {"ljgz", QStringLiteral("1")}, {"qqcb", QStringLiteral("0")},
                           {"qqsz", QStringLiteral("1100.5")}}},
        {"CWQQ_JSLS_Add", {{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-05-07")}, {"qqlx", QStringLiteral("3")}, {"jyds", QStringLiteral("A002")},
                           {"hybh", QStringLiteral("K-1")}, {"jsje", QStringLiteral("450.25")}, {"qqcb", QStringLiteral("0")}, {"jskjszh", QStringLiteral("2")},
                           {"zjzh", QString()}, {"qljszzh", QStringLiteral("1")}, {"jscb", QStringLiteral("400")}}},
        {"VyZJBD_Add_CWQQ", {{"ItemID", QStringLiteral("0")}, {"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJBD")}, {"ztbh", QStringLiteral("1")},
                             {"jydsf", QStringLiteral("A001")}, {"sDate", QStringLiteral("2031-04-30")}, {"zjzh", QStringLiteral("622201001")},
                             {"zjlxbd", QStringLiteral("0.1")}, {"bzjbd", QStringLiteral("100")}, {"bfjbd", QStringLiteral("50")}, {"tghbd", QStringLiteral("-1")}}},
        {"VyZJJX_Add_CWQQ", {{"ItemID", QStringLiteral("0")}, {"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJJX")}, {"ztbh", QStringLiteral("1")},
                             {"jydsf", QStringLiteral("A001")}, {"sDate", QStringLiteral("2031-05-06")}, {"zjzh", QString()}, {"jskjszh", QStringLiteral("2")},
                             {"jxje", QStringLiteral("0.05")}}},
    };
    // An add answers with the new record's number, so 0 is a failure here as well.
    for (const auto &r : records)
        ASSERT_GT(Call(r.Service, Doc(r.Params)), 0) << r.Service << ": " << error_.toStdString();

    // The contract's cost is 1000.00 on May 6 and 1000 - 400 = 600.00 on May 7; the opening has no
    // row, as the range starts a day later, yet its cost counts. In the details, qljszzh="3" comes
    // from the opening, not from the settlement's 1. The balance starts on May 1 with the amounts
    // carried over from April. On May 6 the interest of 0.05 moves between columns: EN_ZJLX falls
    // from 0.10 to 0.05 and EN_BFJ rises from 50.00 to 50.05.
    const struct { const char *Service; QString Params; QString Rowset; } cases[] = {
        {"CWQQ_QQHYMX_MXHZ",
         Doc({{"ZTBH", QStringLiteral("1")}, {"StartDate", QStringLiteral("20310506")}, {"EndDate", QStringLiteral("20310531")}, {"HYBH", QString()},
              {"Jydsf", QString()}, {"Qqlx", QString()}}),
         QStringLiteral("L_BH:int d_rq:dateTime l_ztbh:int vc_cpdm:string vc_jydsf:string vc_jydsfmc:string vc_hybh:string vc_qqlx:string"
                        " en_bbqqcb:number en_qqsz:number en_jscb:number en_jsje:number\n"
                        "<z:row L_BH=\"1\" d_rq=\"2031-05-06T00:00:00\" l_ztbh=\"1\" vc_cpdm=\"SCJ001\" vc_jydsf=\"A002\" vc_jydsfmc=\"%1\""
                        " vc_hybh=\"K-1\" vc_qqlx=\"3\" en_bbqqcb=\"1000.00\" en_qqsz=\"1100.50\"/>\n"
                        "<z:row L_BH=\"2\" d_rq=\"2031-05-07T00:00:00\" l_ztbh=\"1\" vc_cpdm=\"SCJ001\" vc_jydsf=\"A002\" vc_jydsfmc=\"%1\""
                        " vc_hybh=\"K-1\" vc_qqlx=\"3\" en_bbqqcb=\"600.00\" en_jscb=\"400.00\" en_jsje=\"450.25\"/>\n")},
        {"CWQQ_QQHYMX_MX",
         Doc({{"ZTBH", QStringLiteral("1")}, {"RQ", QStringLiteral("20310507")}, {"JYDS", QStringLiteral("A002")}, {"HYBH", QStringLiteral("K-1")},
              {"QQLX", QStringLiteral("3")}}),
         QStringLiteral("l_bh:int d_rq:dateTime l_ztbh:int vc_cpdm:string vc_jydsf:string vc_hybh:string vc_qqlx:string vc_xybh:string"
                        " d_jyqsr:dateTime d_jydqr:dateTime jslx:string en_jscb:number en_jsje:number qljszzh:string jskjszh:string"
                        " en_hymybj:number vc_bz:string vc_bddm:string vc_bdmc:string en_jjqqcb:number en_bbqqcb:number en_qqsz:number\n"
                        "<z:row l_bh=\"%2\" d_rq=\"2031-05-07T00:00:00\" l_ztbh=\"1\" vc_cpdm=\"SCJ001\" vc_jydsf=\"A002\" vc_hybh=\"K-1\""
                        " vc_qqlx=\"3\" vc_xybh=\"ISDA-9\" d_jyqsr=\"2031-01-02T00:00:00\" d_jydqr=\"2032-01-02T00:00:00\" jslx=\"现金结算\""
                        " en_jscb=\"400.00\" en_jsje=\"450.25\" qljszzh=\"3\" jskjszh=\"2\" en_hymybj=\"1234.56\" vc_bz=\"CNY\""
                        " vc_bddm=\"000300.SH\" vc_bdmc=\"云杉大盘指数\" en_jjqqcb=\"42.00\" en_bbqqcb=\"600.00\"/>\n")},
        {"ZJYE_query",
         Doc({{"ztbh", QStringLiteral("1")}, {"begindate", QStringLiteral("2031-05-01")}, {"enddate", QStringLiteral("2031-05-31")},
              {"ywlx", QStringLiteral("ZJYE")}}),
         QStringLiteral("D_RQ:dateTime L_ZTBH:int VC_JYDSF:string EN_BZJ:number EN_BFJ:number EN_ZJLX:number L_WFHS:int\n"
                        "<z:row D_RQ=\"2031-05-01T00:00:00\" L_ZTBH=\"1\" VC_JYDSF=\"A001\" EN_BZJ=\"100.00\" EN_BFJ=\"50.00\" EN_ZJLX=\"0.10\""
                        " L_WFHS=\"1\"/>\n"
                        "<z:row D_RQ=\"2031-05-06T00:00:00\" L_ZTBH=\"1\" VC_JYDSF=\"A001\" EN_BZJ=\"100.00\" EN_BFJ=\"50.05\" EN_ZJLX=\"0.05\""
                        " L_WFHS=\"2\"/>\n")},
    };
    // The counterparty's name and the contract's number are looked up and not written into the
    // expected texts, because they come from the data in the books.
    const QString counterparty = direct->Scalar(QStringLiteral("SELECT vc_mc FROM counterparty WHERE vc_bh = 'A002'")).toString();
    const QString contractNumber = direct->Scalar(QStringLiteral("SELECT l_bh FROM option_contract WHERE vc_hybh = 'K-1'")).toString();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Service);
        ASSERT_GE(Call(c.Service, c.Params), 0) << error_.toStdString();
        // Uses replace and not arg, because arg fills the lowest marker it finds: the second
        // rowset has only %2, so the counterparty's name would end up in place of the contract
        // number. With replace, an absent marker changes nothing and one that occurs twice is
        // filled twice.
        EXPECT_EQ(Compact(data_).toStdString(), QString(c.Rowset).replace(QStringLiteral("%1"), counterparty).replace(QStringLiteral("%2"), contractNumber).toStdString());
    }
}

// An account kind that is the custody account needs a fund account; the refusal names the kind's field.
TEST_P(RecordRowsets, ACustodyKindWithoutAFundAccountIsRefusedNamingItsField)
{
    // Each document is complete except for the empty fund account, and its account kind is 3,
    // quoted for the opening. JS has two account fields, and only jskjszh is set to 3 while
    // qljszzh stays 1, so the message must name 结算款交收账户 and not the other one. The first test adds
    // or edits records with kind 3 and an account given, which shows that the kind by itself is
    // allowed.
    const struct { const char *Service; TAttributes Params; const char *Error; } cases[] = {
        {"CWQQ_JSLS_Add", {{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-05-07")}, {"qqlx", QStringLiteral("1")}, {"jyds", QStringLiteral("A001")},
                           {"hybh", QStringLiteral("J-1")}, {"jsje", QStringLiteral("1")}, {"qqcb", QStringLiteral("0")}, {"jskjszh", QStringLiteral("3")},
                           {"zjzh", QString()}, {"qljszzh", QStringLiteral("1")}, {"jscb", QStringLiteral("1")}},
         "结算款交收账户为产品托管户时必须选择资金账户"},
        {"CWQQ_KCLS_Insert", {{"l_ztbh", QStringLiteral("1")}, {"d_rq", QStringLiteral("20310507")}, {"vc_jydsf", QStringLiteral("'A001'")},
                              {"vc_qqlx", QStringLiteral("1")}, {"vc_hybh", QStringLiteral("'K-1'")}, {"en_bbqqcb", QStringLiteral("'1'")},
                              {"vc_qljszzh", QStringLiteral("'3'")}, {"vc_zjzh", QStringLiteral("''")}},
         "权利金收支账户为产品托管户时必须选择资金账户"},
        {"VyZJJX_Add_CWQQ", {{"ItemID", QStringLiteral("0")}, {"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJJX")}, {"ztbh", QStringLiteral("1")},
                             {"jydsf", QStringLiteral("A001")}, {"sDate", QStringLiteral("2031-05-07")}, {"zjzh", QString()}, {"jskjszh", QStringLiteral("3")},
                             {"jxje", QStringLiteral("1")}},
         "结息账户为产品托管户时必须选择资金账户"},
    };
    // Non-fatal checks, so a wrong answer for one service does not keep the others from being
    // tried; the service name in the message tells them apart.
    for (const auto &c : cases) {
        EXPECT_LT(Call(c.Service, Doc(c.Params)), 0) << c.Service;
        // The whole message must match, not a part of it; comparing a std::string with the literal
        // compares the characters, not the pointers.
        EXPECT_EQ(error_.toStdString(), c.Error) << c.Service;
    }
}

// Stands inside the unnamed namespace, next to the fixture class it names, and runs the three
// tests above for the backends it supplies.
CWQQ_INSTANTIATE_BACKENDS(RecordRowsets);

} // namespace
