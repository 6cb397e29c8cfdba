/*
 * Registers CWQQ_Import, which splits one XML document into its child elements and hands each to
 * an add service's text handler inside a single write transaction. Register looks the handlers up
 * once and the registered lambda keeps its own copies. Commit is reached only when every record
 * has been accepted.
 */
#include "TImportService.h"

#include "EServiceError.h"
#include "TServiceContext.h"
#include "TServiceRegistry.h"
#include "TWriteTransaction.h"

#include <pugixml.hpp>

#include <sstream>

namespace {

// More records than this in one import are refused: a workbook of a day's valuations holds far fewer.
constexpr int kMaxRecords = 20000;

// The services an import may name; any other name in the service attribute is refused, even if it
// is registered.
const char *const kAddServices[] = {"CWQQ_GZLS_Add", "CWQQ_JSLS_Add", "CWQQ_KCLS_Insert", "VyZJBD_Add_CWQQ", "VyZJJX_Add_CWQQ"};

// Raw format adds no indentation or line breaks, and pugixml writes UTF-8, which fromStdString
// expects.
QString childDocument(const pugi::xml_node &child)
{
    std::ostringstream out;
    child.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// The names used in refusals: rows="5,6" with two records gives 5 and 6, no rows attribute with
// three gives 1, 2 and 3, and "5,6" with three records is refused.
QStringList rowNames(const pugi::xml_node &root, int count)
{
    const QString listed = QString::fromUtf8(root.attribute("rows").value());
    QStringList rows = listed.isEmpty() ? QStringList() : listed.split(u',');
    if (!rows.isEmpty() && rows.size() != count)
        throw EServiceError(QStringLiteral("导入的行号与记录数不符"));
    for (int i = int(rows.size()); i < count; ++i)
        rows.append(QString::number(i + 1));
    return rows;
}

} // namespace

void TImportService::Register(TServiceRegistry &registry)
{
    QHash<QString, TServiceHandler> adds;
    for (const char *name : kAddServices) {
        const TServiceEntry *handler = registry.Find(QString::fromLatin1(name));
        if (!handler || !handler->Text)
            throw std::logic_error("the import needs the add services registered first");
        adds.insert(QString::fromLatin1(name), handler->Text);
    }
    registry.Add(QStringLiteral("CWQQ_Import"), [adds](TServiceContext &ctx, const QString &params, QString &data) {
        pugi::xml_document doc;
        const QByteArray utf8 = params.toUtf8();
        if (!doc.load_buffer(utf8.constData(), std::size_t(utf8.size())) || !doc.document_element())
            throw EServiceError(QStringLiteral("导入的参数不是有效的 XML"));
        const pugi::xml_node root = doc.document_element();
        const QString service = QString::fromUtf8(root.attribute("service").value());
        const auto add = adds.constFind(service);
        if (add == adds.constEnd())
            throw EServiceError(QStringLiteral("不能导入这类记录：%1").arg(service));
        QStringList documents;
        for (const pugi::xml_node &child : root.children()) {
            // Comments and text between the records are skipped, so they neither count as records
            // nor shift the row names.
            if (child.type() == pugi::node_element)
                documents.append(childDocument(child));
        }
        if (documents.isEmpty())
            throw EServiceError(QStringLiteral("没有要导入的记录"));
        if (documents.size() > kMaxRecords)
            throw EServiceError(QStringLiteral("一次最多导入 %1 条记录").arg(kMaxRecords));
        const QStringList rows = rowNames(root, int(documents.size()));
        QStringList keys;
        // Opened after the checks on the document as a whole, so a malformed or oversized import
        // never starts a transaction.
        TWriteTransaction transaction(ctx.Sql());
        for (qsizetype i = 0; i < documents.size(); ++i) {
            QString unused;
            try {
                // The add service's return value is the new key; what it puts into its data
                // argument is dropped.
                keys.append(QString::number((*add)(ctx, documents[i], unused)));
            } catch (const EServiceError &e) {
                // Only an EServiceError gets the row's name; other exceptions pass through
                // unchanged.
                throw EServiceError(QStringLiteral("第 %1 行：%2。没有导入任何记录。").arg(rows[i], e.Message()));
            }
        }
        transaction.Commit();
        data = keys.join(u',');
        return int(keys.size());
    });
}
