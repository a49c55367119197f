// ClipboardMOL: MOL text in the clipboard's "MDLCT" form, a run of line records, each one
// length byte (0 to 255) and that many characters without a line end. It converts between
// that form and plain MOL text in memory and lets ImportMOL do the chemistry. The clipboard
// itself is the control's; this class only converts bytes.
#pragma once

#include "formats/Importer.h"

namespace Halcyne {

class ClipboardMOL : public Importer {
public:
    // Lines longer than this go out as several records.
    static constexpr int kMaxRecordLength = 127;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string&) const override { return false; }
    std::string GetFileType() const override { return {}; }
    std::string GetFilterString() const override { return {}; }
    void AppendFileTypeFilter(std::vector<std::string>&) const override {}
    bool Test(CArchive&) override { return false; }
    // The records up to the first one that is cut short, as MOL text read under parent.
    bool Import(CArchive& ar, Object* parent) override;
    // The molecules below root as MOL text, written as records; false (nothing written) when
    // the MOL writer refuses.
    bool Export(CArchive& ar, Object* root) override;
    bool IsBinary() const override { return true; }
};

} // namespace Halcyne
