// ObjectProperty: one property of an object as an editor sees it (a name, a typed value shown
// as text, access flags, the kind of editor, allowed values). A snapshot: it does not refer back
// to the object.
#pragma once

#include "core/Color.h"
#include "core/Point2d.h"
#include "core/Point3d.h"

#include <memory>
#include <string>
#include <vector>

namespace Halcyne {

class ObjectProperty;
using ObjectPropertyArray = std::vector<ObjectProperty>;

class ObjectProperty {
public:
    using Array = ObjectPropertyArray;

    enum PropertyType : int32_t {
        Text = 0,
        Choice = 1,
        Boolean = 2,
        ColorValue = 3,
        ElementValue = 4,
        Point3dValue = 5,
        Point2dValue = 6,
        FontFace = 7,
        FontSize = 8,
    };

    // The typed value.
    class Type {
    public:
        virtual ~Type() = default;
        virtual std::unique_ptr<Type> Copy() const = 0;
        virtual std::string GetStringValue() const = 0;
        virtual bool SetStringValue(const std::string& text) = 0;
        virtual std::string GetType() const = 0;
        virtual int GetFieldCount() const { return 1; }
        virtual std::string GetFieldName(int) const { return {}; }
        virtual std::string GetFieldValue(int) const { return GetStringValue(); }
    };

    class BoolType;
    class ColorType;
    class DoubleType;
    class FloatType;
    class IntType;
    class Point3dType;
    class Point2dType;
    class StringType;

    ObjectProperty();
    ObjectProperty(const std::string& name, bool value, int access, PropertyType type);
    ObjectProperty(const std::string& name, const Color& value, int access, PropertyType type);
    ObjectProperty(const std::string& name, double value, int access, PropertyType type);
    ObjectProperty(const std::string& name, float value, int access, PropertyType type);
    ObjectProperty(const std::string& name, int value, int access, PropertyType type);
    ObjectProperty(const std::string& name, long value, int access, PropertyType type);
    ObjectProperty(const std::string& name, const Point3d& value, int access, PropertyType type);
    ObjectProperty(const std::string& name, const Point2d& value, int access, PropertyType type);
    ObjectProperty(const std::string& name, const std::string& value, int access, PropertyType type);
    ObjectProperty(const std::string& name, const char* value, int access, PropertyType type);
    ObjectProperty(const std::string& name, const Type& value, int access, PropertyType type);
    ObjectProperty(const ObjectProperty& other);
    ObjectProperty& operator=(const ObjectProperty& other);
    ObjectProperty(ObjectProperty&&) noexcept = default;
    ObjectProperty& operator=(ObjectProperty&&) noexcept = default;
    virtual ~ObjectProperty();

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    PropertyType GetPropertyType() const { return m_type; }
    int GetAccess() const { return m_access; }
    bool IsReadable() const { return (m_access & 1) != 0; }
    bool IsWritable() const { return (m_access & 2) != 0; }
    bool HasValue() const { return m_hasValue; }
    void SetHasValue() { m_hasValue = true; }
    void SetHasNoValue() { m_hasValue = false; }
    const Type* GetValue() const { return m_value.get(); }

    // The value kind's type name; empty without a value kind.
    std::string GetType() const;
    // The value as text; empty when the property has no value.
    std::string GetStringValue() const;
    int GetFieldCount() const;
    std::string GetFieldName(int index) const;
    std::string GetFieldValue(int index) const;

    // Replaces the allowed values (of a choice) and marks the property as having a value.
    void SetAllValues(const std::vector<std::string>& values);
    void GetAllValues(std::vector<std::string>& values) const;

    // Equal when both have values whose texts agree ignoring case.
    friend bool operator==(const ObjectProperty& a, const ObjectProperty& b);
    friend bool operator!=(const ObjectProperty& a, const ObjectProperty& b) { return !(a == b); }

private:
    ObjectProperty(const std::string& name, std::unique_ptr<Type> value, int access, PropertyType type);

    std::string m_name;
    std::unique_ptr<Type> m_value;
    int m_access = 0;
    PropertyType m_type = Text;
    std::vector<std::string> m_allowed;
    bool m_hasValue = false;
};

class ObjectProperty::BoolType : public Type {
public:
    explicit BoolType(bool value) : m_value(value) {}
    std::unique_ptr<Type> Copy() const override { return std::make_unique<BoolType>(*this); }
    std::string GetStringValue() const override { return m_value ? "TRUE" : "FALSE"; }
    bool SetStringValue(const std::string& text) override;
    std::string GetType() const override { return "bool"; }
    bool Get() const { return m_value; }

private:
    bool m_value;
};

class ObjectProperty::ColorType : public Type {
public:
    explicit ColorType(const Color& value) : m_value(value) {}
    std::unique_ptr<Type> Copy() const override { return std::make_unique<ColorType>(*this); }
    std::string GetStringValue() const override;
    // Three integers from 0 to 255; the transparency stays.
    bool SetStringValue(const std::string& text) override;
    std::string GetType() const override { return "Color"; }
    const Color& Get() const { return m_value; }

private:
    Color m_value;
};

class ObjectProperty::DoubleType : public Type {
public:
    explicit DoubleType(double value) : m_value(value) {}
    std::unique_ptr<Type> Copy() const override { return std::make_unique<DoubleType>(*this); }
    std::string GetStringValue() const override;
    bool SetStringValue(const std::string& text) override;
    std::string GetType() const override { return "double"; }
    double Get() const { return m_value; }

private:
    double m_value;
};

class ObjectProperty::FloatType : public Type {
public:
    explicit FloatType(float value) : m_value(value) {}
    std::unique_ptr<Type> Copy() const override { return std::make_unique<FloatType>(*this); }
    std::string GetStringValue() const override;
    bool SetStringValue(const std::string& text) override;
    std::string GetType() const override { return "float"; }
    float Get() const { return m_value; }

private:
    float m_value;
};

class ObjectProperty::IntType : public Type {
public:
    explicit IntType(int value) : m_value(value) {}
    std::unique_ptr<Type> Copy() const override { return std::make_unique<IntType>(*this); }
    std::string GetStringValue() const override;
    bool SetStringValue(const std::string& text) override;
    std::string GetType() const override { return "int"; }
    int Get() const { return m_value; }

private:
    int m_value;
};

class ObjectProperty::Point3dType : public Type {
public:
    explicit Point3dType(const Point3d& value) { value.GetXYZ(m_value[0], m_value[1], m_value[2]); }
    std::unique_ptr<Type> Copy() const override { return std::make_unique<Point3dType>(*this); }
    std::string GetStringValue() const override;
    bool SetStringValue(const std::string& text) override;
    std::string GetType() const override { return "Point3d"; }
    int GetFieldCount() const override { return 3; }
    std::string GetFieldName(int index) const override;
    std::string GetFieldValue(int index) const override;

private:
    float m_value[3];
};

class ObjectProperty::Point2dType : public Type {
public:
    explicit Point2dType(const Point2d& value) : m_value{value.GetX(), value.GetY()} {}
    std::unique_ptr<Type> Copy() const override { return std::make_unique<Point2dType>(*this); }
    std::string GetStringValue() const override;
    bool SetStringValue(const std::string& text) override;
    std::string GetType() const override { return "Point2d"; }
    int GetFieldCount() const override { return 2; }
    std::string GetFieldName(int index) const override;
    std::string GetFieldValue(int index) const override;

private:
    double m_value[2];
};

class ObjectProperty::StringType : public Type {
public:
    explicit StringType(std::string value) : m_value(std::move(value)) {}
    std::unique_ptr<Type> Copy() const override { return std::make_unique<StringType>(*this); }
    std::string GetStringValue() const override { return m_value; }
    // Takes the text; fails on an empty one.
    bool SetStringValue(const std::string& text) override;
    std::string GetType() const override { return "CString"; }

private:
    std::string m_value;
};

} // namespace Halcyne
