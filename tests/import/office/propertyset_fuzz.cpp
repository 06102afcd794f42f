// Parses arbitrary bytes as a property-set stream, visits its named text
// properties, writes them as RTF fields and reads that RTF back line by
// line, and asks every section for every property.
#include "import/office/propertyset.h"

#include "import/rtfmaker.h"
#include "import/rtftestsource.h"

#include <cstdint>

namespace {

class Sink : public PropertyVisitor {
public:
    void visit(const char *name, int32_t id, const char *text) override
    {
        total += static_cast<size_t>(id) + (name[0] != 0) + (text[0] != 0);
    }
    size_t total = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    PropertySet set(data, static_cast<int32_t>(size));
    Sink sink;
    set.visitTextFields(sink);
    RtfMaker rtf;
    rtf.begin();
    const int32_t fields = set.writeFields(rtf);
    if (fields > 0) {
        rtf.append("}");
        rtftest::RtfText reader(std::string(rtf.c_str(), static_cast<size_t>(rtf.length())));
        rtftest::readLines(reader.importer(), 10000);
    }
    PropertySection section;
    XString text;
    for (int32_t s = 0; s < set.getSectionCount() && s < 64; ++s) {
        if (set.getSection(s, section) != 0)
            continue;
        for (int32_t k = 0; k < section.getCount() && k < 4096; ++k) {
            section.getString(k, text);
            section.getPropertyType(k);
            if (section.getPropertyId(k) == PropertySection::kDictionaryId) {
                int32_t available = 0;
                const uint8_t *bytes = section.getPropertyData(k, &available);
                PropSetDictionary names;
                names.load(section.getPropertyType(k), bytes, bytes + available, section.getCodePage());
            }
        }
    }
    return 0;
}
