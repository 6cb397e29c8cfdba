// Loading a service's rowset XML as the plug-in does (XmlToRecordSet of the QString result, and
// of UTF-8 bytes) against a bare pugixml parse and a QDomDocument of the same text, and the peak
// memory of the load against the text size. The text carries Chinese names and entities.
//   bench_rowsetxml [rows]            (default 1000000)
//   bench_rowsetxml --memory <rows>   one memory sample (run by the bench itself)
#include "BenchTime.h"
#include "Dllinterface.h"
#include "TRecordSet.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <pugixml.hpp>
#include <string>

namespace {

std::string field(const char *name, int number, const char *datatype)
{
    return std::string("<s:AttributeType name='") + name + "' rs:number='" + std::to_string(number) +
           "'><s:datatype " + datatype + "/></s:AttributeType>";
}

std::string makeRowset(int rows)
{
    std::string text = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'"
                       " xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
                       " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n"
                       "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>";
    text += field("l_bh", 1, "dt:type='int'") + field("l_ztbh", 2, "dt:type='int'") +
            field("vc_hybh", 3, "dt:type='string' dt:maxLength='50'") +
            field("vc_jydsf", 4, "dt:type='string' dt:maxLength='100'") +
            field("en_je", 5, "dt:type='number' rs:dbtype='numeric' rs:precision='18' rs:scale='2'") +
            field("en_sl", 6, "dt:type='number' rs:dbtype='numeric' rs:precision='18' rs:scale='4'") +
            field("en_jg", 7, "dt:type='float'") + field("d_rq", 8, "dt:type='dateTime'") +
            field("d_jsrq", 9, "dt:type='date'") + field("state", 10, "dt:type='i2'") +
            field("l_sfqy", 11, "dt:type='boolean'") +
            field("vc_bz", 12, "dt:type='string' dt:maxLength='200'");
    text += "</s:ElementType></s:Schema>\n<rs:data>\n";
    text.reserve(std::size_t(rows) * 260);
    for (int i = 1; i <= rows; ++i) {
        const std::string n = std::to_string(i);
        text += "<z:row l_bh='" + n + "' l_ztbh='" + std::to_string(i % 40 + 1) + "' vc_hybh='HY" + n +
                "' vc_jydsf='中信证券&amp;" + std::to_string(i % 97) + "' en_je='" + n + "." +
                std::to_string(i % 100) + "' en_sl='" + std::to_string(i % 5000) + ".25' en_jg='" +
                std::to_string(i % 1000) + ".125' d_rq='2024-0" + std::to_string(i % 9 + 1) + "-1" +
                std::to_string(i % 10) + "T00:00:00' d_jsrq='2025-12-31' state='" + std::to_string(i % 2) +
                "' l_sfqy='" + (i % 3 ? "true" : "false") + "' vc_bz='第" + n + "笔 期权'/>\n";
    }
    text += "</rs:data>\n</xml>\n";
    return text;
}

void load(const QVariant &text, int rows)
{
    std::shared_ptr<TRecordSet> rs;
    QString error;
    if (!XmlToRecordSet(text, rs, &error) || rs->RecordCount() != rows) {
        std::fprintf(stderr, "load failed: %s\n", error.toUtf8().constData());
        std::abort();
    }
}

// One sample in a fresh process: the peak resident growth of the load over what the caller
// already holds (its QString result), with the peak reset just before the load.
int memorySample(int rows)
{
    QVariant text;
    std::size_t utf8Size = 0;
    {
        const std::string utf8 = makeRowset(rows);
        utf8Size = utf8.size();
        text = QString::fromStdString(utf8);
    }
    malloc_trim(0);
    const long before = StatusKb("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";
    load(text, rows);
    const long peak = StatusKb("VmHWM:");
    std::printf("%.4f\n", double(peak - before) * 1024.0 / double(utf8Size));
    return 0;
}

Spread memoryRatios(int rows, int samples)
{
    std::vector<double> ratios;
    for (int i = 0; i < samples; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), QString::number(rows)});
        child.waitForFinished(-1);
        ratios.push_back(child.readAllStandardOutput().trimmed().toDouble());
    }
    return SpreadOf(ratios);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--memory") == 0)
        return memorySample(std::atoi(argv[2]));
    const int rows = BenchRows(argc, argv);
    // The samples first, while this process holds no text beside theirs.
    const Spread memory = memoryRatios(rows, 5);

    const std::string text = makeRowset(rows);
    std::printf("%d rows x 12 fields, %.1f MB of rowset text\n", rows, double(text.size()) / 1e6);
    const auto pugiParse = [&] {
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
            std::abort();
    };
    {
        // The bytes the caller holds, not a copy of them.
        const QVariant bytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
        Report("XmlToRecordSet(bytes) / pugixml load_buffer", SideBySide([&] { load(bytes, rows); }, pugiParse), "x",
               1.2);
    }
    const QVariant result = QString::fromStdString(text);
    Report("XmlToRecordSet(QString) / pugixml load_buffer", SideBySide([&] { load(result, rows); }, pugiParse), "x",
           1.2);

    // The DOM takes about 35 bytes a byte of text: a tenth of the rows keeps it within a few GB.
    // Its millions of small blocks are consolidated by the next large allocation; that is the
    // DOM's cost, so it pays it here and not in the load that follows.
    const int tenthRows = std::max(1, rows / 10);
    const QVariant tenth = QString::fromStdString(makeRowset(tenthRows));
    const auto domParse = [&] {
        {
            QDomDocument doc;
            if (!doc.setContent(tenth.toString()))
                std::abort();
        }
        malloc_trim(0);
    };
    Report("XmlToRecordSet / QDomDocument::setContent (rows/10)",
           SideBySide([&] { load(tenth, tenthRows); }, domParse), "x", 1.0 / 30);

    Report("XmlToRecordSet peak memory / text size", memory, "x", 3);

    // Linear growth: the time per row at the full size against a hundredth of it.
    const int fewRows = std::max(1, rows / 100);
    const QVariant few = QString::fromStdString(makeRowset(fewRows));
    Report("XmlToRecordSet time per row, rows / (rows/100)",
           Scaling([&](int n) { load(n == fewRows ? few : result, n); }, fewRows, rows), "x", 1.5);
    return 0;
}
