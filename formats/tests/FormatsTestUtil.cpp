// The stand-in format of the registry tests.
#include "formats/tests/FormatsTestUtil.h"

#include "datamodel/structure/molecule/Molecule.h"
#include "formats/CStrException.h"

namespace formats_test {

bool StandInFormat::Test(CArchive& ar)
{
    if (m_spec.marker.empty())
        return false;
    std::string head(m_spec.marker.size(), '\0');
    // Runs off the end of a short file like a careless reader would.
    ar.ReadExact(head.data(), head.size());
    return head == m_spec.marker;
}

bool StandInFormat::Import(CArchive&, Halcyne::Object* parent)
{
    ++imports;
    // Builds something either way, so that a failed read leaves objects behind.
    auto* molecule = new Halcyne::Molecule(parent);
    molecule->SetLabel(m_spec.type);
    if (!m_spec.fatal.empty())
        throw Halcyne::CStrException(m_spec.fatal);
    if (!m_spec.importSucceeds) {
        SetErrorMessage(m_spec.type + " failed");
        return false;
    }
    return true;
}

bool StandInFormat::Export(CArchive& ar, Halcyne::Object*)
{
    ar.WriteString(m_spec.type);
    return true;
}

} // namespace formats_test
