// The property commands. A text names objects by a chain of selection specifications and then
// a property: "spec 1; spec 2; ...: name=value" (split at the first ":" only; each
// specification is applied to what the one before it found). CmdSetProperty writes the
// property on every object found, CmdGetProperty and CmdGetTerseProperty read it from each, and
// CmdModifyProperty writes several properties of one known object, all or nothing.
#pragma once

#include "datamodel/object/Command.h"
#include "datamodel/object/Enumerator.h"
#include "datamodel/object/OIV.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Halcyne {
class Object;
class TreeRoot;
}

// What a property text says, or what a caller gives field by field.
struct CmdPropertyFields {
    std::vector<std::string> specifications;
    std::string name;
    std::string value;

    // Specifications before the first ":" (split at ";", trailing blanks removed), then the
    // trimmed "name=value" after it, or a name alone. A text without ":" gives nothing.
    static CmdPropertyFields Parse(const std::string& text);
    // A selection by specifications from outside (a container's SelectFromSpec): the text split
    // at ";" with trailing blanks removed, selecting each object found with its descendants.
    static CmdPropertyFields SelectionSpec(const std::string& text);
};

class CmdProperty : public Halcyne::Command {
public:
    // False without a document; identifies the objects on the first run, then accesses them.
    bool Do(Halcyne::ChemDoc* doc) override;

    virtual bool AccessProperties(Halcyne::TreeRoot* root);
    virtual std::unique_ptr<Halcyne::Enumerator> CreateEnumerator() = 0;
    virtual bool EnumerateObjects(Halcyne::TreeRoot* root, Halcyne::Enumerator& e);
    // Applies the specifications in turn; true, with the objects kept, when every one found
    // something.
    virtual bool IdentifyObjects(Halcyne::TreeRoot* root);

protected:
    explicit CmdProperty(const std::string& text);
    explicit CmdProperty(CmdPropertyFields fields);
    CmdProperty(const CmdProperty&) = default;

    const Halcyne::OIV::Array& GetObjects() const { return m_objects; }
    const std::string& GetPropertyName() const { return m_fields.name; }
    const std::string& GetPropertyValue() const { return m_fields.value; }
    const std::string& GetSpecification() const { return m_text; }

private:
    Halcyne::OIV::Array m_objects;
    std::string m_text;
    CmdPropertyFields m_fields;
};

class CmdGetProperty : public CmdProperty {
public:
    // (object description, value) per object that has the property.
    using PropertyList = std::vector<std::pair<std::string, std::string>>;

    explicit CmdGetProperty(const std::string& text) : CmdProperty(text) {}
    explicit CmdGetProperty(CmdPropertyFields fields) : CmdProperty(std::move(fields)) {}
    CmdGetProperty(const CmdGetProperty&) = default;
    static std::unique_ptr<CmdGetProperty> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    const char* GetName() const override { return "Get Property"; }
    UpdateHint GetUpdateHint() const override { return UpdateNothing; }
    // "<description> : <name>=<value>" per object, joined by the separator (a NUL character
    // when it is null or empty).
    std::string GetResultString(const char* separator) const override;
    std::unique_ptr<Halcyne::Enumerator> CreateEnumerator() override;

    const PropertyList& GetPropertyList() const { return m_list; }

protected:
    // Joins the entries, each made by the function.
    template <typename F>
    std::string JoinEntries(const char* separator, F entry) const;

private:
    PropertyList m_list;
};

class CmdGetTerseProperty : public CmdGetProperty {
public:
    explicit CmdGetTerseProperty(const std::string& text) : CmdGetProperty(text) {}
    explicit CmdGetTerseProperty(CmdPropertyFields fields) : CmdGetProperty(std::move(fields)) {}
    CmdGetTerseProperty(const CmdGetTerseProperty&) = default;
    static std::unique_ptr<CmdGetTerseProperty> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    const char* GetName() const override { return "Get Terse Property"; }
    // The values alone.
    std::string GetResultString(const char* separator) const override;
};

class CmdSetProperty : public CmdProperty {
public:
    explicit CmdSetProperty(const std::string& text) : CmdProperty(text) {}
    // Fields as the caller has them, so that a ":" in a specification or a value stays there.
    explicit CmdSetProperty(CmdPropertyFields fields) : CmdProperty(std::move(fields)) {}
    CmdSetProperty(const CmdSetProperty&) = default;
    static std::unique_ptr<CmdSetProperty> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // False when nothing is identified or no object takes the value.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Set Property"; }
    // The change count ("%d").
    std::string GetResultString(const char* separator) const override;
    bool AccessProperties(Halcyne::TreeRoot* root) override;
    std::unique_ptr<Halcyne::Enumerator> CreateEnumerator() override;
    virtual int GetChangeCount() const { return m_changeCount; }

private:
    int m_changeCount = 0;
};

class CmdModifyProperty : public Halcyne::Command {
public:
    // Names and values of different lengths keep neither.
    CmdModifyProperty(const Halcyne::Object* object, const std::vector<std::string>& names,
                      const std::vector<std::string>& values);
    CmdModifyProperty(const CmdModifyProperty&) = default;
    // No text form: an empty command.
    static std::unique_ptr<CmdModifyProperty> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Sets each property in order. All or nothing: when one is refused the object is given back
    // the values it had and the result is false (the per-property results stay). False when
    // the object is gone; true, changing nothing, without properties.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override;
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

    const std::vector<bool>& GetResults() const { return m_results; }

private:
    CmdModifyProperty() = default;

    Halcyne::OIV m_object;
    std::vector<std::string> m_names;
    std::vector<std::string> m_values;
    std::vector<bool> m_results;
};

class GetPropertyEnumerator : public Halcyne::Enumerator {
public:
    GetPropertyEnumerator(const std::string& name, CmdGetProperty::PropertyList* list) : m_name(name), m_list(list) {}
    bool Enumerate(Halcyne::Object* o, int index) override;

private:
    std::string m_name;
    CmdGetProperty::PropertyList* m_list;
};

class SetPropertyEnumerator : public Halcyne::Enumerator {
public:
    SetPropertyEnumerator(const std::string& name, const std::string& value) : m_name(name), m_value(value) {}
    bool Initialize() override;
    bool Enumerate(Halcyne::Object* o, int index) override;
    int GetCount() const { return m_count; }

private:
    std::string m_name;
    std::string m_value;
    int m_count = 0;
};
