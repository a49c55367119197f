// Shared helpers of the format tests: a guard that restores the process-wide import
// preferences, archives over text in memory, and a format that stands in for readers not yet
// built.
#pragma once

#include "formats/ImportOptions.h"
#include "formats/Importer.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <memory>
#include <string>
#include <vector>

namespace formats_test {

// Restores the preferences a test changes.
class OptionsGuard {
public:
    OptionsGuard() { Halcyne::Importer::GetOptions(m_saved); }
    ~OptionsGuard() { Halcyne::Importer::SetOptions(m_saved); }
    OptionsGuard(const OptionsGuard&) = delete;
    OptionsGuard& operator=(const OptionsGuard&) = delete;

private:
    Halcyne::ImportOptions m_saved;
};

// A reading archive over a copy of the text.
struct TextArchive {
    explicit TextArchive(const std::string& text, unsigned bufferSize = 4096)
        : file(text.data(), text.size()), ar(&file, CArchive::load, bufferSize)
    {
    }
    CMemFile file;
    CArchive ar;
};

// What a format that is not built yet answers: its extensions, filter text and flags; its
// content test accepts text that begins with the marker (when one is given).
struct StandInSpec {
    StandInSpec(std::string t, std::vector<std::string> e) : type(std::move(t)), extensions(std::move(e)) {}
    StandInSpec& Exporter() { exporter = true; return *this; }
    StandInSpec& Binary() { binary = true; return *this; }
    StandInSpec& Graphic() { graphic = true; return *this; }
    StandInSpec& Marker(std::string m) { marker = std::move(m); return *this; }
    StandInSpec& Succeeds(bool on) { importSucceeds = on; return *this; }

    std::string type;
    std::vector<std::string> extensions;
    bool exporter = false;
    bool binary = false;
    bool graphic = false;
    std::string marker;
    bool importSucceeds = true;
    // What the dialog's pattern list gets; the extensions when empty.
    std::vector<std::string> filterTypes;
    // Thrown from Import when not empty.
    std::string fatal;
};

class StandInFormat : public Halcyne::Importer {
public:
    explicit StandInFormat(StandInSpec spec) : m_spec(std::move(spec)) {}
    std::unique_ptr<Halcyne::Importer> Copy() const override { return std::make_unique<StandInFormat>(*this); }
    bool IsFileType(const std::string& type) const override
    {
        for (const std::string& e : m_spec.extensions)
            if (e == type)
                return true;
        return false;
    }
    std::string GetFileType() const override { return m_spec.type; }
    std::string GetFilterString() const override
    {
        return m_spec.type + " (*." + m_spec.type + ") |*." + m_spec.type + "|";
    }
    void AppendFileTypeFilter(std::vector<std::string>& types) const override
    {
        const auto& own = m_spec.filterTypes.empty() ? m_spec.extensions : m_spec.filterTypes;
        types.insert(types.end(), own.begin(), own.end());
    }
    bool Test(CArchive& ar) override;
    bool Import(CArchive& ar, Halcyne::Object* parent) override;
    bool Export(CArchive& ar, Halcyne::Object* root) override;
    bool IsBinary() const override { return m_spec.binary; }
    bool IsFileGraphicFormat() const override { return m_spec.graphic; }
    bool IsExporter() const override { return m_spec.exporter; }

    int imports = 0;

private:
    StandInSpec m_spec;
};

} // namespace formats_test
