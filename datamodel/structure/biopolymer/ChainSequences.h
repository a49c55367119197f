// ProteinSequence and DNASequence: tree nodes that show the residue sequence of the molecule
// above them as text. They store nothing; every value is read from the molecule's chains.
#pragma once

#include <string>

#include "datamodel/object/Object.h"

namespace Halcyne {

class BaseCollection;
class Residue;

class ProteinSequence : public Object {
    HALCYNE_DECLARE_CLASS(ProteinSequence)

public:
    explicit ProteinSequence(Object* parent);

    std::unique_ptr<Base> ShallowCopy() const override;

    // One-letter codes of the amino acids of the molecule's protein chains, chain after chain.
    virtual std::string GetSequence() const;
    // The n-th amino acid (from 1) among the direct children of the chains; null past the end.
    virtual Residue* GetResidue(int n) const;
    virtual int GetNumberOfResidues() const;
    // Adds the amino acids that are direct children of the chains; how many.
    virtual int GetResidues(BaseCollection& out) const;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

protected:
    ProteinSequence();
    ProteinSequence(const ProteinSequence& other);
};

class DNASequence : public Object {
    HALCYNE_DECLARE_CLASS(DNASequence)

public:
    explicit DNASequence(Object* parent);

    std::unique_ptr<Base> ShallowCopy() const override;

    // One-letter codes of the nucleotides of the molecule's nucleic-acid chains.
    virtual std::string GetSequence() const;
    // The n-th nucleotide (from 1) below the molecule in pre-order; null past the end.
    virtual Residue* GetResidue(int n) const;
    virtual int GetNumberOfResidues() const;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

protected:
    DNASequence();
    DNASequence(const DNASequence& other);
};

}  // namespace Halcyne
