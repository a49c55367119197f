// ImageHybridizationMemo (see ImageHybridizationMemo.h).
#include "datamodel/structure/crystal/ImageHybridizationMemo.h"

#include "datamodel/structure/molecule/Atom3d.h"

namespace Halcyne {

namespace {

thread_local ImageHybridizationMemo* t_open = nullptr;

// Only an atom of exactly this class perceives as the memo assumes.
bool Remembered(const Atom3d& atom)
{
    return atom.GetClassType() == Atom3d::classType;
}

} // namespace

ImageHybridizationMemo::ImageHybridizationMemo() : m_previous(t_open)
{
    t_open = this;
}

ImageHybridizationMemo::~ImageHybridizationMemo()
{
    t_open = m_previous;
}

ImageHybridizationMemo* ImageHybridizationMemo::Open()
{
    return t_open;
}

void ImageHybridizationMemo::Forget()
{
    ++m_generation;
    m_lastOid = 0;
}

Atom::HybridizationType ImageHybridizationMemo::Perceive(const Atom3d& atom)
{
    if (!Remembered(atom))
        return atom.PerceiveHybridization();
    if (m_known.Find(atom.GetOID()) == m_generation)
        return atom.GetHybridization();
    const Atom::HybridizationType type = atom.PerceiveHybridization();
    m_lastOid = atom.GetOID();
    m_lastType = type;
    m_lastGeneration = m_generation;
    return type;
}

void ImageHybridizationMemo::Store(Atom3d& atom, Atom::HybridizationType type)
{
    if (!Remembered(atom)) {
        atom.SetHybridization(type);
        Forget();
        return;
    }
    const Atom::HybridizationType before = atom.GetHybridization();
    if (type != Atom::PerceiveNow && type == before) {
        // Stored already (the atom is marked changed as storing would mark it); when it is what
        // the atom perceived just now, it stays the answer until something changes.
        atom.SetModified();
        if (atom.GetOID() == m_lastOid && type == m_lastType && m_lastGeneration == m_generation)
            m_known.Slot(atom.GetOID()) = m_generation;
        return;
    }
    atom.SetHybridization(type);
    // A new value may change what a nitrogen bonded to the atom perceives.
    if (atom.GetHybridization() != before)
        Forget();
}

} // namespace Halcyne
