// ObjectProperty and its value kinds.
#include "datamodel/object/ObjectProperty.h"

#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TextNumbers.h"
#include "platform/NumberText.h"

namespace Halcyne {

namespace {

const char* const kPointFieldNames[3] = {"X", "Y", "Z"};

} // namespace

// Value kinds

bool ObjectProperty::BoolType::SetStringValue(const std::string& text)
{
    m_value = text == "TRUE";
    return true;
}

std::string ObjectProperty::ColorType::GetStringValue() const
{
    return FormatText("%d %d %d", m_value.GetR(), m_value.GetG(), m_value.GetB());
}

bool ObjectProperty::ColorType::SetStringValue(const std::string& text)
{
    int rgb[3];
    std::size_t pos = 0;
    for (int& c : rgb) {
        long v = 0;
        const std::size_t used = ParseLong(std::string_view(text).substr(pos), v);
        if (used == 0 || v < 0 || v > 255)
            return false;
        c = static_cast<int>(v);
        pos += used;
    }
    m_value.SetRGB(rgb[0], rgb[1], rgb[2]);
    return true;
}

std::string ObjectProperty::DoubleType::GetStringValue() const
{
    return FormatText("%.6f", m_value);
}

bool ObjectProperty::DoubleType::SetStringValue(const std::string& text)
{
    return ReadLeadingDoubles(text, &m_value, 1);
}

std::string ObjectProperty::FloatType::GetStringValue() const
{
    return FormatText("%.3f", static_cast<double>(m_value));
}

bool ObjectProperty::FloatType::SetStringValue(const std::string& text)
{
    double v = 0;
    if (!ReadLeadingDoubles(text, &v, 1))
        return false;
    m_value = static_cast<float>(v);
    return true;
}

std::string ObjectProperty::IntType::GetStringValue() const
{
    return FormatText("%d", m_value);
}

bool ObjectProperty::IntType::SetStringValue(const std::string& text)
{
    return ReadLeadingInt(text, m_value);
}

std::string ObjectProperty::Point3dType::GetStringValue() const
{
    return GetFieldValue(0) + " " + GetFieldValue(1) + " " + GetFieldValue(2);
}

bool ObjectProperty::Point3dType::SetStringValue(const std::string& text)
{
    double v[3];
    if (!ReadLeadingDoubles(text, v, 3))
        return false;
    for (int i = 0; i < 3; ++i)
        m_value[i] = static_cast<float>(v[i]);
    return true;
}

std::string ObjectProperty::Point3dType::GetFieldName(int index) const
{
    return index >= 0 && index < 3 ? kPointFieldNames[index] : "-";
}

std::string ObjectProperty::Point3dType::GetFieldValue(int index) const
{
    return index >= 0 && index < 3 ? FormatText("%.3f", static_cast<double>(m_value[index])) : "-";
}

std::string ObjectProperty::Point2dType::GetStringValue() const
{
    return GetFieldValue(0) + " " + GetFieldValue(1);
}

bool ObjectProperty::Point2dType::SetStringValue(const std::string& text)
{
    double v[2];
    if (!ReadLeadingDoubles(text, v, 2))
        return false;
    m_value[0] = v[0];
    m_value[1] = v[1];
    return true;
}

std::string ObjectProperty::Point2dType::GetFieldName(int index) const
{
    return index >= 0 && index < 2 ? kPointFieldNames[index] : "-";
}

std::string ObjectProperty::Point2dType::GetFieldValue(int index) const
{
    return index >= 0 && index < 2 ? FormatText("%.3f", m_value[index]) : "-";
}

bool ObjectProperty::StringType::SetStringValue(const std::string& text)
{
    m_value = text;
    return !text.empty();
}

// ObjectProperty

ObjectProperty::ObjectProperty() = default;

ObjectProperty::ObjectProperty(const std::string& name, std::unique_ptr<Type> value, int access, PropertyType type)
    : m_name(name), m_value(std::move(value)), m_access(access), m_type(type), m_hasValue(true)
{
}

ObjectProperty::ObjectProperty(const std::string& name, bool value, int access, PropertyType type)
    : ObjectProperty(name, std::make_unique<BoolType>(value), access, type)
{
}

ObjectProperty::ObjectProperty(const std::string& name, const Color& value, int access, PropertyType type)
    : ObjectProperty(name, std::make_unique<ColorType>(value), access, type)
{
}

ObjectProperty::ObjectProperty(const std::string& name, double value, int access, PropertyType type)
    : ObjectProperty(name, std::make_unique<DoubleType>(value), access, type)
{
}

ObjectProperty::ObjectProperty(const std::string& name, float value, int access, PropertyType type)
    : ObjectProperty(name, std::make_unique<FloatType>(value), access, type)
{
}

ObjectProperty::ObjectProperty(const std::string& name, int value, int access, PropertyType type)
    : ObjectProperty(name, std::make_unique<IntType>(value), access, type)
{
}

ObjectProperty::ObjectProperty(const std::string& name, long value, int access, PropertyType type)
    : ObjectProperty(name, std::make_unique<IntType>(static_cast<int>(value)), access, type)
{
}

ObjectProperty::ObjectProperty(const std::string& name, const Point3d& value, int access, PropertyType type)
    : ObjectProperty(name, std::make_unique<Point3dType>(value), access, type)
{
}

ObjectProperty::ObjectProperty(const std::string& name, const Point2d& value, int access, PropertyType type)
    : ObjectProperty(name, std::make_unique<Point2dType>(value), access, type)
{
}

ObjectProperty::ObjectProperty(const std::string& name, const std::string& value, int access, PropertyType type)
    : ObjectProperty(name, std::make_unique<StringType>(value), access, type)
{
}

ObjectProperty::ObjectProperty(const std::string& name, const char* value, int access, PropertyType type)
    : ObjectProperty(name, std::string(value != nullptr ? value : ""), access, type)
{
}

ObjectProperty::ObjectProperty(const std::string& name, const Type& value, int access, PropertyType type)
    : ObjectProperty(name, value.Copy(), access, type)
{
}

ObjectProperty::ObjectProperty(const ObjectProperty& other)
    : m_name(other.m_name), m_value(other.m_value ? other.m_value->Copy() : nullptr), m_access(other.m_access),
      m_type(other.m_type), m_allowed(other.m_allowed), m_hasValue(other.m_hasValue)
{
}

ObjectProperty& ObjectProperty::operator=(const ObjectProperty& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_value = other.m_value ? other.m_value->Copy() : nullptr;
        m_access = other.m_access;
        m_type = other.m_type;
        m_allowed = other.m_allowed;
        m_hasValue = other.m_hasValue;
    }
    return *this;
}

ObjectProperty::~ObjectProperty() = default;

std::string ObjectProperty::GetType() const
{
    return m_value ? m_value->GetType() : std::string();
}

std::string ObjectProperty::GetStringValue() const
{
    return m_hasValue && m_value ? m_value->GetStringValue() : std::string();
}

int ObjectProperty::GetFieldCount() const
{
    return m_value ? m_value->GetFieldCount() : 0;
}

std::string ObjectProperty::GetFieldName(int index) const
{
    if (m_value && m_value->GetFieldCount() > 1 && index >= 0 && index < m_value->GetFieldCount())
        return m_value->GetFieldName(index);
    return m_name;
}

std::string ObjectProperty::GetFieldValue(int index) const
{
    if (!m_hasValue)
        return {};
    if (m_value && m_value->GetFieldCount() > 1 && index >= 0 && index < m_value->GetFieldCount())
        return m_value->GetFieldValue(index);
    return GetStringValue();
}

void ObjectProperty::SetAllValues(const std::vector<std::string>& values)
{
    m_allowed = values;
    m_hasValue = true;
}

void ObjectProperty::GetAllValues(std::vector<std::string>& values) const
{
    values = m_allowed;
}

bool operator==(const ObjectProperty& a, const ObjectProperty& b)
{
    if (!a.m_hasValue || !b.m_hasValue)
        return false;
    if (&a == &b)
        return true;
    return EqualsNoCase(a.GetStringValue(), b.GetStringValue());
}

} // namespace Halcyne
