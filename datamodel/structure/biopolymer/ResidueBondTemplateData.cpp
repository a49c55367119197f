// The bond lists of the residue bond templates. Amino-acid templates begin with the backbone
// (except the acetyl cap); nucleoside templates list sugar and phosphate, the phosphate oxygens,
// then the base.
#include "datamodel/structure/biopolymer/ResidueBondTemplateData.h"

namespace Halcyne {

// A named namespace: the one-letter bond types must not meet other files' names in a unity build.
namespace residue_template_data {

// Holds the covalent bonds inside a residue as constant tables of atom-name pairs, each with a
// type code and a flag, and hands out the fitting table as a read-only view. TemplateBondsOf maps
// a template identifier to its table; for nucleosides it gives Naming a prime and a star table,
// and the caller's spelling choice decides. IsNucleosideTemplate tells which identifiers have such
// a pair. Entries pair atoms of one residue, so links along the chain are not described. The data
// is constant, and calls need no order or setup.
constexpr int32_t S = 1;  // single
// In the tables a bare P is this code, while a quoted "P" is the phosphorus atom; {"P", "O1P", P,
// false} uses both.
constexpr int32_t P = 2;  // partial double
constexpr int32_t A = 3;  // aromatic
// The codes are labels, not bond orders: a double bond is 4, and 2 means partial double.
constexpr int32_t D = 4;  // double

// The first three entries are the backbone that the other amino acids repeat; the bond to the next
// residue's N is not among them.
constexpr TemplateBond kAlaBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
};
// The charge of the guanidinium group is shared, so both outer C-N bonds are partial double; the
// inner NE to CZ bond is listed as single.
constexpr TemplateBond kArgBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", S, true}, {"CG", "CD", S, true}, {"CD", "NE", S, true}, {"NE", "CZ", S, true},
    {"CZ", "NH1", P, true}, {"CZ", "NH2", P, true},
};
// An amide end has distinct atoms: OD1 is double bonded and ND2 single. Compare the two equal
// oxygens of kAspBonds.
constexpr TemplateBond kAsnBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", S, true}, {"CG", "OD1", D, true}, {"CG", "ND2", S, true},
};
// Both carboxylate oxygens get the partial double type, because the charge is spread over them and
// neither is the double-bonded one.
constexpr TemplateBond kAspBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", S, true}, {"CG", "OD1", P, true}, {"CG", "OD2", P, true},
};
// A disulfide bridge from SG leads to another residue and so has no entry.
constexpr TemplateBond kCysBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "SG", S, true},
};
// The amide of kAsnBonds, one carbon further out: the chain gains CD, and the end atoms are OE1
// and NE2.
constexpr TemplateBond kGlnBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", S, true}, {"CG", "CD", S, true}, {"CD", "OE1", D, true}, {"CD", "NE2", S, true},
};
// The carboxylate of kAspBonds moved out by one carbon, again with two partial double bonds.
constexpr TemplateBond kGluBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", S, true}, {"CG", "CD", S, true}, {"CD", "OE1", P, true}, {"CD", "OE2", P, true},
};
// Glycine has no side chain, so the list stops after the backbone and contains no CB.
constexpr TemplateBond kGlyBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true},
};
// The five-membered ring is written with fixed double bonds, CG to CD2 and CE1 to NE2, which
// leaves ND1 with single bonds only.
constexpr TemplateBond kHisBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", S, true}, {"CG", "ND1", S, true}, {"CG", "CD2", D, true}, {"ND1", "CE1", S, true},
    {"CD2", "NE2", S, true}, {"CE1", "NE2", D, true},
};
// The side chain branches at CB, and only the CG1 arm goes on to a CD1.
constexpr TemplateBond kIleBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG1", S, true}, {"CB", "CG2", S, true}, {"CG1", "CD1", S, true},
};
// Here the branch is at CG, one atom later than in kIleBonds, and both arms end at once.
constexpr TemplateBond kLeuBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", S, true}, {"CG", "CD1", S, true}, {"CG", "CD2", S, true},
};
// An unbranched chain of single bonds that ends in the amino nitrogen NZ.
constexpr TemplateBond kLysBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", S, true}, {"CG", "CD", S, true}, {"CD", "CE", S, true}, {"CE", "NZ", S, true},
};
// The sulphur SD sits within the chain, between CG and CE, unlike the terminal SG of cysteine.
constexpr TemplateBond kMetBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", S, true}, {"CG", "SD", S, true}, {"SD", "CE", S, true},
};
// The ring is six aromatic bonds. They run from CG down both sides, through CD1 and CE1 and
// through CD2 and CE2, and meet at CZ.
constexpr TemplateBond kPheBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", S, true}, {"CG", "CD1", A, true}, {"CG", "CD2", A, true}, {"CD1", "CE1", A, true},
    {"CD2", "CE2", A, true}, {"CE1", "CZ", A, true}, {"CE2", "CZ", A, true},
};
// The last entry closes the ring: N, CA, CB, CG and CD form five members, so the side chain
// returns to the backbone nitrogen.
constexpr TemplateBond kProBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", S, true}, {"CG", "CD", S, true}, {"CD", "N", S, true},
};
constexpr TemplateBond kSerBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "OG", S, true},
};
// CB carries two different branches, the hydroxyl oxygen OG1 and the methyl carbon CG2.
constexpr TemplateBond kThrBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "OG1", S, true}, {"CB", "CG2", S, true},
};
// Ten ring bonds join nine atoms in two fused rings that share the CD2 to CE2 bond. Four of them
// are fixed doubles, in contrast to the aromatic type used for phenylalanine and tyrosine.
constexpr TemplateBond kTrpBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", S, true}, {"CG", "CD1", D, true}, {"CG", "CD2", S, true}, {"CD1", "NE1", S, true},
    {"CD2", "CE2", S, true}, {"NE1", "CE2", S, true}, {"CD2", "CE3", D, true},
    {"CE2", "CZ2", D, true}, {"CE3", "CZ3", S, true}, {"CZ2", "CH2", S, true},
    {"CZ3", "CH2", D, true},
};
// The ring of kPheBonds with one more bond, from CZ to the hydroxyl oxygen.
constexpr TemplateBond kTyrBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", S, true}, {"CG", "CD1", A, true}, {"CG", "CD2", A, true}, {"CD1", "CE1", A, true},
    {"CD2", "CE2", A, true}, {"CE1", "CZ", A, true}, {"CE2", "CZ", A, true}, {"CZ", "OH", S, true},
};
// Both methyl carbons hang directly on CB, which makes this the shortest of the carbon-only
// branched side chains here.
constexpr TemplateBond kValBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG1", S, true}, {"CB", "CG2", S, true},
};
// As in proline, CD is bonded to N, which closes a five-membered ring on the backbone.
constexpr TemplateBond kPcaBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB", S, true},
    {"CB", "CG", D, true}, {"CG", "CD", S, true}, {"CD", "N", D, true},
};
// CA carries two methyl carbons, so they are numbered CB1 and CB2 and there is no plain CB.
constexpr TemplateBond kAibBonds[] = {
    {"N", "CA", S, true}, {"CA", "C", S, true}, {"C", "O", D, true}, {"CA", "CB1", S, true},
    {"CA", "CB2", S, true},
};
// A cap has neither N nor CA: only the carbonyl carbon, its oxygen and a methyl carbon.
constexpr TemplateBond kAceBonds[] = {
    {"C", "O", D, true}, {"C", "CH3", S, true},
};
// The purine is attached to the sugar by C1' to N9. Its two rings share the C4 to C5 bond, and
// fixed doubles alternate with singles around them. N6 is the amino group on C6.
constexpr TemplateBond kAdePrimeBonds[] = {
    {"P", "O5'", S, false}, {"O5'", "C5'", S, true}, {"C5'", "C4'", S, true},
    {"C4'", "C3'", S, true}, {"O3'", "C3'", S, true}, {"C3'", "C2'", S, true},
    {"C1'", "O4'", S, true}, {"C1'", "C2'", S, true}, {"C1'", "N9", S, true},
    {"O4'", "C4'", S, true}, {"C2'", "O2'", S, false}, {"P", "O1P", P, false},
    {"P", "O2P", P, false}, {"N1", "C2", S, true}, {"C2", "N3", D, true}, {"N3", "C4", S, true},
    {"C4", "C5", D, true}, {"C4", "N9", S, true}, {"C5", "C6", S, true}, {"C5", "N7", S, true},
    {"C6", "N6", S, true}, {"C8", "N9", S, true}, {"C8", "N7", D, true}, {"N1", "C6", D, true},
};
// The same 24 bonds in the same order as the prime table, with only the sugar names spelt
// differently. A change to one table belongs in the other too.
constexpr TemplateBond kAdeStarBonds[] = {
    {"P", "O5*", S, false}, {"O5*", "C5*", S, true}, {"C5*", "C4*", S, true},
    {"C4*", "C3*", S, true}, {"O3*", "C3*", S, true}, {"C3*", "C2*", S, true},
    {"C1*", "O4*", S, true}, {"C1*", "C2*", S, true}, {"C1*", "N9", S, true},
    {"O4*", "C4*", S, true}, {"C2*", "O2*", S, false}, {"P", "O1P", P, false},
    {"P", "O2P", P, false}, {"N1", "C2", S, true}, {"C2", "N3", D, true}, {"N3", "C4", S, true},
    {"C4", "C5", D, true}, {"C4", "N9", S, true}, {"C5", "C6", S, true}, {"C5", "N7", S, true},
    {"C6", "N6", S, true}, {"C8", "N9", S, true}, {"C8", "N7", D, true}, {"N1", "C6", D, true},
};
// Guanine differs from adenine at the six-membered ring: an amino group N2 on C2 and a
// double-bonded O6 on C6. N1 to C6 is partial double here.
constexpr TemplateBond kGuaPrimeBonds[] = {
    {"P", "O5'", S, false}, {"O5'", "C5'", S, true}, {"C5'", "C4'", S, true},
    {"C4'", "C3'", S, true}, {"O3'", "C3'", S, true}, {"C3'", "C2'", S, true},
    {"C1'", "O4'", S, true}, {"C1'", "C2'", S, true}, {"C1'", "N9", S, true},
    {"O4'", "C4'", S, true}, {"C2'", "O2'", S, false}, {"C1'", "N9", S, true},
    {"P", "O1P", P, false}, {"P", "O2P", P, false}, {"N9", "C4", S, true}, {"C4", "N3", S, true},
    {"N3", "C2", D, true}, {"C2", "N2", S, true}, {"C2", "N1", S, true}, {"N1", "C6", P, true},
    {"C6", "O6", D, true}, {"C5", "C6", S, true}, {"C4", "C5", D, true}, {"C5", "N7", S, true},
    {"N7", "C8", D, true}, {"C8", "N9", S, true},
};
// Base and phosphate names carry no prime, so they read the same as in the prime table.
constexpr TemplateBond kGuaStarBonds[] = {
    {"P", "O5*", S, false}, {"O5*", "C5*", S, true}, {"C5*", "C4*", S, true},
    {"C4*", "C3*", S, true}, {"O3*", "C3*", S, true}, {"C3*", "C2*", S, true},
    {"C1*", "O4*", S, true}, {"C1*", "C2*", S, true}, {"C1*", "N9", S, true},
    {"O4*", "C4*", S, true}, {"C2*", "O2*", S, false}, {"C1*", "N9", S, true},
    {"P", "O1P", P, false}, {"P", "O2P", P, false}, {"N9", "C4", S, true}, {"C4", "N3", S, true},
    {"N3", "C2", D, true}, {"C2", "N2", S, true}, {"C2", "N1", S, true}, {"N1", "C6", P, true},
    {"C6", "O6", D, true}, {"C5", "C6", S, true}, {"C4", "C5", D, true}, {"C5", "N7", S, true},
    {"N7", "C8", D, true}, {"C8", "N9", S, true},
};
// There is no O2' entry, since thymidine has a deoxyribose sugar. The single ring is attached
// through N1, and C5M is the methyl group on C5.
constexpr TemplateBond kThyPrimeBonds[] = {
    {"P", "O5'", S, false}, {"O5'", "C5'", S, true}, {"C5'", "C4'", S, true},
    {"C4'", "C3'", S, true}, {"O3'", "C3'", S, true}, {"C3'", "C2'", S, true},
    {"C1'", "O4'", S, true}, {"C1'", "C2'", S, true}, {"O4'", "C4'", S, true},
    {"C1'", "N1", S, true}, {"P", "O1P", P, false}, {"P", "O2P", P, false}, {"N1", "C2", S, true},
    {"C2", "O2", D, true}, {"C2", "N3", S, true}, {"N3", "C4", P, true}, {"C4", "O4", D, true},
    {"C4", "C5", S, true}, {"C5", "C6", D, true}, {"C6", "N1", S, true}, {"C5", "C5M", S, true},
};
// The star spelling of the thymidine list, likewise without an oxygen on C2*.
constexpr TemplateBond kThyStarBonds[] = {
    {"P", "O5*", S, false}, {"O5*", "C5*", S, true}, {"C5*", "C4*", S, true},
    {"C4*", "C3*", S, true}, {"O3*", "C3*", S, true}, {"C3*", "C2*", S, true},
    {"C1*", "O4*", S, true}, {"C1*", "C2*", S, true}, {"O4*", "C4*", S, true},
    {"C1*", "N1", S, true}, {"P", "O1P", P, false}, {"P", "O2P", P, false}, {"N1", "C2", S, true},
    {"C2", "O2", D, true}, {"C2", "N3", S, true}, {"N3", "C4", P, true}, {"C4", "O4", D, true},
    {"C4", "C5", S, true}, {"C5", "C6", D, true}, {"C6", "N1", S, true}, {"C5", "C5M", S, true},
};
// The amino group N4 on C4 goes with a double bond from N3 to C4. O2' is listed, so the table
// covers ribose; its flag is false, as for the phosphate bonds.
constexpr TemplateBond kCytPrimeBonds[] = {
    {"P", "O5'", S, false}, {"O5'", "C5'", S, true}, {"C5'", "C4'", S, true},
    {"C4'", "C3'", S, true}, {"O3'", "C3'", S, true}, {"C3'", "C2'", S, true},
    {"C1'", "O4'", S, true}, {"C1'", "C2'", S, true}, {"O4'", "C4'", S, true},
    {"C2'", "O2'", S, false}, {"C1'", "N1", S, true}, {"P", "O1P", P, false},
    {"P", "O2P", P, false}, {"N1", "C2", S, true}, {"C2", "O2", D, true}, {"C2", "N3", S, true},
    {"N3", "C4", D, true}, {"C4", "N4", S, true}, {"C4", "C5", S, true}, {"C5", "C6", D, true},
    {"C6", "N1", S, true},
};
// Entry by entry the cytidine list above, with stars in the sugar names.
constexpr TemplateBond kCytStarBonds[] = {
    {"P", "O5*", S, false}, {"O5*", "C5*", S, true}, {"C5*", "C4*", S, true},
    {"C4*", "C3*", S, true}, {"O3*", "C3*", S, true}, {"C3*", "C2*", S, true},
    {"C1*", "O4*", S, true}, {"C1*", "C2*", S, true}, {"O4*", "C4*", S, true},
    {"C2*", "O2*", S, false}, {"C1*", "N1", S, true}, {"P", "O1P", P, false},
    {"P", "O2P", P, false}, {"N1", "C2", S, true}, {"C2", "O2", D, true}, {"C2", "N3", S, true},
    {"N3", "C4", D, true}, {"C4", "N4", S, true}, {"C4", "C5", S, true}, {"C5", "C6", D, true},
    {"C6", "N1", S, true},
};
// Against cytidine, C4 bears a double-bonded oxygen O4 in place of N4, and N3 to C4 is partial
// double. Against thymidine, C5 has no methyl group.
constexpr TemplateBond kUrdPrimeBonds[] = {
    {"P", "O5'", S, false}, {"O5'", "C5'", S, true}, {"C5'", "C4'", S, true},
    {"C4'", "C3'", S, true}, {"O3'", "C3'", S, true}, {"C3'", "C2'", S, true},
    {"C1'", "O4'", S, true}, {"C1'", "C2'", S, true}, {"O4'", "C4'", S, true},
    {"C2'", "O2'", S, true}, {"C1'", "N1", S, true}, {"P", "O1P", P, true}, {"P", "O2P", P, true},
    {"N1", "C2", S, true}, {"C2", "O2", D, true}, {"C2", "N3", S, true}, {"N3", "C4", P, true},
    {"C4", "O4", D, true}, {"C4", "C5", S, true}, {"C5", "C6", D, true}, {"C6", "N1", S, true},
};
constexpr TemplateBond kUrdStarBonds[] = {
    {"P", "O5*", S, false}, {"O5*", "C5*", S, true}, {"C5*", "C4*", S, true},
    {"C4*", "C3*", S, true}, {"O3*", "C3*", S, true}, {"C3*", "C2*", S, true},
    {"C1*", "O4*", S, true}, {"C1*", "C2*", S, true}, {"O4*", "C4*", S, true},
    {"C2*", "O2*", S, false}, {"C1*", "N1", S, true}, {"P", "O1P", P, true}, {"P", "O2P", P, true},
    {"N1", "C2", S, true}, {"C2", "O2", D, true}, {"C2", "N3", S, true}, {"N3", "C4", P, true},
    {"C4", "O4", D, true}, {"C4", "C5", S, true}, {"C5", "C6", D, true}, {"C6", "N1", S, true},
};
// Pseudouridine is bonded to the sugar through carbon: the entry is C1' to C5, where uridine has
// C1' to N1. N1 to C2 is partial double instead of single.
constexpr TemplateBond kPSUPrimeBonds[] = {
    {"P", "O5'", S, false}, {"O5'", "C5'", S, true}, {"C5'", "C4'", S, true},
    {"C4'", "C3'", S, true}, {"O3'", "C3'", S, true}, {"C3'", "C2'", S, true},
    {"C1'", "O4'", S, true}, {"C1'", "C2'", S, true}, {"O4'", "C4'", S, true},
    {"C2'", "O2'", S, true}, {"C1'", "C5", S, true}, {"P", "O1P", P, true}, {"P", "O2P", P, true},
    {"N1", "C2", P, true}, {"C2", "O2", D, true}, {"C2", "N3", S, true}, {"N3", "C4", P, true},
    {"C4", "O4", D, true}, {"C4", "C5", S, true}, {"C5", "C6", D, true}, {"C6", "N1", S, true},
};
// The carbon link appears here as C1* to C5; N1 has no bond to the sugar in this spelling either.
constexpr TemplateBond kPSUStarBonds[] = {
    {"P", "O5*", S, false}, {"O5*", "C5*", S, true}, {"C5*", "C4*", S, true},
    {"C4*", "C3*", S, true}, {"O3*", "C3*", S, true}, {"C3*", "C2*", S, true},
    {"C1*", "O4*", S, true}, {"C1*", "C2*", S, true}, {"O4*", "C4*", S, true},
    {"C2*", "O2*", S, false}, {"C1*", "C5", S, true}, {"P", "O1P", P, true}, {"P", "O2P", P, true},
    {"N1", "C2", P, true}, {"C2", "O2", D, true}, {"C2", "N3", S, true}, {"N3", "C4", P, true},
    {"C4", "O4", D, true}, {"C4", "C5", S, true}, {"C5", "C6", D, true}, {"C6", "N1", S, true},
};
// Dihydrouridine equals kUrdPrimeBonds but for one entry: C5 to C6 is single, because that double
// bond is saturated.
constexpr TemplateBond kH2UPrimeBonds[] = {
    {"P", "O5'", S, false}, {"O5'", "C5'", S, true}, {"C5'", "C4'", S, true},
    {"C4'", "C3'", S, true}, {"O3'", "C3'", S, true}, {"C3'", "C2'", S, true},
    {"C1'", "O4'", S, true}, {"C1'", "C2'", S, true}, {"O4'", "C4'", S, true},
    {"C2'", "O2'", S, true}, {"C1'", "N1", S, true}, {"P", "O1P", P, true}, {"P", "O2P", P, true},
    {"N1", "C2", S, true}, {"C2", "O2", D, true}, {"C2", "N3", S, true}, {"N3", "C4", P, true},
    {"C4", "O4", D, true}, {"C4", "C5", S, true}, {"C5", "C6", S, true}, {"C6", "N1", S, true},
};
// As in the prime spelling, the single C5 to C6 bond is what separates this list from
// kUrdStarBonds.
constexpr TemplateBond kH2UStarBonds[] = {
    {"P", "O5*", S, false}, {"O5*", "C5*", S, true}, {"C5*", "C4*", S, true},
    {"C4*", "C3*", S, true}, {"O3*", "C3*", S, true}, {"C3*", "C2*", S, true},
    {"C1*", "O4*", S, true}, {"C1*", "C2*", S, true}, {"O4*", "C4*", S, true},
    {"C2*", "O2*", S, false}, {"C1*", "N1", S, true}, {"P", "O1P", P, true}, {"P", "O2P", P, true},
    {"N1", "C2", S, true}, {"C2", "O2", D, true}, {"C2", "N3", S, true}, {"N3", "C4", P, true},
    {"C4", "O4", D, true}, {"C4", "C5", S, true}, {"C5", "C6", S, true}, {"C6", "N1", S, true},
};

using TemplateBonds = std::span<const TemplateBond>;

// The spans view arrays with static storage, so the result stays valid after the return and
// nothing is copied.
TemplateBonds Naming(TemplateBonds prime, TemplateBonds star, bool starNames) { return starNames ? star : prime; }

}  // namespace residue_template_data

bool IsNucleosideTemplate(ResidueBondTemplate id)
{
    // The test is a range with both ends included, so it depends on the enum order: a nucleoside
    // must lie between Ade and H2U, and no amino acid may.
    return id >= ResidueBondTemplate::Ade && id <= ResidueBondTemplate::H2U;
}

std::span<const TemplateBond> TemplateBondsOf(ResidueBondTemplate id, bool starNames)
{
    using T = ResidueBondTemplate;
    using namespace residue_template_data;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a template added without its case.
    switch (id) {
    // The null template has an empty list, and a loop over it makes no bonds.
    case T::Null: return {};
    // From here to Ace the starNames argument has no effect, because these atom names have a
    // single spelling.
    case T::Ala: return kAlaBonds;
    case T::Arg: return kArgBonds;
    case T::Asn: return kAsnBonds;
    case T::Asp: return kAspBonds;
    case T::Cys: return kCysBonds;
    case T::Gln: return kGlnBonds;
    case T::Glu: return kGluBonds;
    case T::Gly: return kGlyBonds;
    case T::His: return kHisBonds;
    case T::Ile: return kIleBonds;
    case T::Leu: return kLeuBonds;
    case T::Lys: return kLysBonds;
    case T::Met: return kMetBonds;
    case T::Phe: return kPheBonds;
    case T::Pro: return kProBonds;
    case T::Ser: return kSerBonds;
    case T::Thr: return kThrBonds;
    case T::Trp: return kTrpBonds;
    case T::Tyr: return kTyrBonds;
    case T::Val: return kValBonds;
    case T::Pca: return kPcaBonds;
    case T::Aib: return kAibBonds;
    case T::Ace: return kAceBonds;
    // For the nucleosides both tables are passed in the order prime, star; swapping them would
    // pick names that the residue does not use.
    case T::Ade: return Naming(kAdePrimeBonds, kAdeStarBonds, starNames);
    case T::Gua: return Naming(kGuaPrimeBonds, kGuaStarBonds, starNames);
    case T::Thy: return Naming(kThyPrimeBonds, kThyStarBonds, starNames);
    case T::Cyt: return Naming(kCytPrimeBonds, kCytStarBonds, starNames);
    case T::Urd: return Naming(kUrdPrimeBonds, kUrdStarBonds, starNames);
    case T::PSU: return Naming(kPSUPrimeBonds, kPSUStarBonds, starNames);
    case T::H2U: return Naming(kH2UPrimeBonds, kH2UStarBonds, starNames);
    }
    // Reached only by a value outside the listed enumerators, such as a cast number; it gets an
    // empty list like Null.
    return {};
}

}  // namespace Halcyne
