// Loading a service's rowset XML against a bare pugixml parse of the same text.
#include "BenchTime.h"
#include "RowsetXml.h"

#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const std::string text = makeRowset(rows);

    const auto bareParse = [&] {
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
            std::abort();
    };
    const auto load = [&] {
        QString error;
        const auto rs = ReadRowsetXml(text, &error);
        if (!rs || rs->RecordCount() != rows) {
            std::fprintf(stderr, "load failed: %s\n", error.toUtf8().constData());
            std::abort();
        }
    };
    // The first run of each pays for fresh pages, so neither side is timed on them.
    bareParse();
    const double bareTime = Seconds(bareParse);
    load();
    const double loadTime = Seconds(load);
    std::printf("%d rows x 12 fields, %.1f MB\n", rows, double(text.size()) / 1e6);
    std::printf("bare pugixml parse  %8.3f s\n", bareTime);
    std::printf("ReadRowsetXml       %8.3f s\n", loadTime);
    std::printf("ratio               %8.2f (goal <= 2)\n", loadTime / bareTime);
    return 0;
}
