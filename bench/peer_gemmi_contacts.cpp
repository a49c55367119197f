// The C++ peer of the viewer's load: gemmi (Debian gemmi-dev, header-only) reads a PDB file,
// fills a neighbour search and finds every contact within 2 A, as the load reads the atoms and
// bonds them by distance. Prints the atoms, the contacts, the seconds of read plus contacts and
// the process's peak resident memory in KiB; the whole process's wall time is the caller's.
// Usage: peer_gemmi_contacts file.pdb
#include <gemmi/contact.hpp>
#include <gemmi/neighbor.hpp>
#include <gemmi/pdb.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

std::size_t AtomsOf(const gemmi::Model& model)
{
    std::size_t atoms = 0;
    for (const gemmi::Chain& chain : model.chains)
        for (const gemmi::Residue& residue : chain.residues)
            atoms += residue.atoms.size();
    return atoms;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: peer_gemmi_contacts file.pdb\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    gemmi::Structure st = gemmi::read_pdb_file(argv[1]);
    if (st.models.empty())
        return 1;
    gemmi::NeighborSearch ns(st.models[0], st.cell, 5);
    ns.populate();
    gemmi::ContactSearch search(2.0);
    search.ignore = gemmi::ContactSearch::Ignore::Nothing;
    const auto contacts = search.find_contacts(ns);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("atoms %zu contacts %zu read+contacts %.3f s peak %ld KiB\n", AtomsOf(st.models[0]),
                contacts.size(), seconds, PeakKiB());
    return 0;
}
