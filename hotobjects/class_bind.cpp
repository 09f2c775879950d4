/*
 * Turns the class descriptions stored on a scene object into live interpreted instances. AddClass
 * creates an instance and the component that carries it, SetVal converts the described fields and
 * assigns them, and Active wakes and enables the carrier. The steps share state through ClassData
 * and need that order: AddClass records ClassType and ClrInstance for the other two, and SetVal
 * records BoundData, which Active checks. A failed creation or constructor is thrown as an engine
 * exception, while a field that cannot be bound is logged and skipped so the others still bind.
 * The listing methods read the domain's hot types to offer namespace, class and enum member names.
 */
#include "hotobjects/class_bind.h"

#include "hotobjects/class_bind_mgr.h"
#include "hotobjects/class_bind_non_component_adapter.h"
#include "hotobjects/component_adapter.h"
#include "hotobjects/hot_carrier.h"
#include "hotobjects/tools.h"
#include "content/runtime/asset_mgr.h"
#include "host/hotcode/app_domain.h"
#include "host/log/log.h"
#include "host/log/managed_error.h"
#include "platform/core/process_state.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/fields/component_registry.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <set>

namespace Velmor::Core {

namespace {

constexpr std::string_view kNullReferenceText = "Object reference not set to an instance of an object";

// Prefers the current AppDomain and falls back to the domain Tools holds. The result may be null,
// so callers test it before use.
Interp::Domain* BindDomain()
{
    if (auto* domain = AppDomain::Current())
        return domain;
    return Tools::Domain();
}

// The sprite made from a whole texture for sprite members, one per texture (each copy of a bound
// object shares it), kept while its texture lives.
struct MadeSprite {
    // Tests false once the texture is gone, which is what DropSpritesOfGoneTextures erases by.
    Engine::Ref<Engine::Texture2D> texture;
    // The only owner of the sprite. Members receive just its id, so erasing the entry destroys the
    // sprite they refer to.
    std::unique_ptr<Engine::Sprite> sprite;
};

// A function-local static is built on the first call, so the list is usable whatever the
// initialization order of file-level objects.
std::vector<MadeSprite>& MadeSprites()
{
    static std::vector<MadeSprite> sprites;
    return sprites;
}

// Drops the sprites of textures that are gone (their bundle unloaded), as a sprite loaded from
// that bundle would go.
void DropSpritesOfGoneTextures()
{
    std::erase_if(MadeSprites(), [](MadeSprite const& made) { return !made.texture; });
}

// The variable exists for its initializer, which registers a callback that empties the sprite list
// at the Facades stage.
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Velmor::Core::ClassBind::Sprites", Velmor::ProcessState::Stage::Facades, [] { MadeSprites().clear(); });

// A member found by name: a field of the class, of its base type, a property of the class, of its base.
struct Member {
    // FindMember sets at most one of these two, and a field wins over a property of the same name.
    std::optional<Interp::Field> field;
    std::optional<Interp::Property> property;

    Interp::Type MemberType() const
    {
        if (field)
            return field->FieldType();
        if (property)
            return property->PropertyType();
        return {};
    }
    explicit operator bool() const { return field || property; }
};

// Searches one level of inheritance only, since each lookup uses the Declared scope. With C
// deriving from B and B from A, a lookup on C covers C and B but not A. Fields of both levels are
// tried before any property, so a field of the base hides a property of the class itself. An empty
// type gives an empty Member.
Member FindMember(Interp::Type type, std::string_view name)
{
    Member member;
    if (!type)
        return member;
    Interp::Type base = type.BaseType();
    if ((member.field = type.FindField(name, Interp::MemberScope::Declared)))
        return member;
    if (base && (member.field = base.FindField(name, Interp::MemberScope::Declared)))
        return member;
    if ((member.property = type.FindProperty(name, Interp::MemberScope::Declared)))
        return member;
    if (base)
        member.property = base.FindProperty(name, Interp::MemberScope::Declared);
    return member;
}

// Serves SetVal twice: as the failure for a member without a type, and as the starting value of an
// assignment result.
Interp::Error NullReference()
{
    return Interp::Error::Managed("System.NullReferenceException", std::string(kNullReferenceText));
}

// An empty type counts as not native, so callers need no separate null test for the answer to
// hold.
bool IsNativeType(Interp::Type type)
{
    return type && !type.IsHot();
}

// Outcome of converting one field: a value, a failure (value message), or skipped (own message or none).
struct Converted {
    enum class Kind { Value, Failed, Skipped } kind = Kind::Value;
    Interp::Value value;
    Interp::Error error;
    // The text whose value failed, when it is not the field's `value` (a list element).
    std::optional<std::string> failedText;
};

// Leave failedText unset when the field's own value is the text to show; SetVal then falls back to
// it in the message.
Converted Fail(Interp::Error error, std::optional<std::string> failedText = std::nullopt)
{
    return { Converted::Kind::Failed, {}, std::move(error), std::move(failedText) };
}

// A skipped field does not set BoundData, and SetVal prints nothing further for it.
Converted Skip()
{
    return { Converted::Kind::Skipped, {}, {} };
}

// The domain and instance a record's carrier holds: through the carrier interface, or for another
// adaptor's carrier class the instance bound to the component's id.
struct Carried {
    Interp::Domain* domain = nullptr;
    Interp::Instance instance;
};

// A null component gives an empty result. SetVal and Active both test the instance first and
// return quietly in that case.
Carried CarriedBy(Engine::Component* component)
{
    if (!component)
        return {};
    // The carrier interface comes first because it reports the domain the carrier itself was
    // given, not whichever one is current.
    if (auto* carrier = dynamic_cast<IHotCarrier*>(component))
        return { carrier->HotDomain(), carrier->HotInstance() };
    auto* domain = BindDomain();
    if (!domain)
        return {};
    return { domain, CarriedInstance(*component, *domain) };
}

// Returns the id of a sprite covering the whole texture, making it on the first request. Later
// requests for the same texture id get the same sprite.
Interp::Value SpriteFromTexture(Engine::Texture2D& texture)
{
    for (auto const& made : MadeSprites()) {
        if (made.texture.GetId() == texture.GetId())
            return Interp::Value(made.sprite->GetId());
    }
    auto sprite = std::make_unique<Engine::Sprite>();
    sprite->name = texture.name;
    sprite->texture.width = texture.width;
    sprite->texture.height = texture.height;
    sprite->texture.pixels = texture.pixels;
    // The rectangle spans the full texture with a centred pivot: a 128 by 64 texture gives a
    // rectangle at 0, 0 of size 128 by 64 and a pivot of 0.5, 0.5.
    sprite->rectX = 0;
    sprite->rectY = 0;
    sprite->rectWidth = float(texture.width);
    sprite->rectHeight = float(texture.height);
    sprite->pivotX = 0.5f;
    sprite->pivotY = 0.5f;
    // The id must be read before the next statement, which moves the sprite into the list and
    // leaves this pointer null.
    Interp::Value value(sprite->GetId());
    MadeSprites().push_back({ Engine::Ref<Engine::Texture2D>(&texture), std::move(sprite) });
    return value;
}

}

// Builds the name AddClass passes to FindHotType: "Game" and "Panel" give "Game.Panel", while an
// empty namespace gives "Panel" with no leading dot.
std::string ClassData::GetClassTypeName() const
{
    if (classNamespace.empty())
        return className;
    return classNamespace + "." + className;
}

std::vector<std::string> ClassData::Namespace()
{
    // The set removes duplicates, since many types share a namespace.
    std::set<std::string> names;
    if (auto* domain = BindDomain()) {
        for (Interp::Type type : domain->HotTypes()) {
            std::string full = type.FullName();
            if (!type.IsClass() || full.find('<') != std::string::npos || full.find('(') != std::string::npos)
                continue;
            if (!type.Namespace().empty())
                names.insert(type.Namespace());
        }
    }
    std::vector<std::string> result(names.begin(), names.end());
    // The empty entry stands for classes without a namespace, and sorting puts it first. Classes()
    // treats an empty classNamespace the same way.
    result.emplace_back();
    std::sort(result.begin(), result.end());
    return result;
}

std::vector<std::string> ClassData::Classes() const
{
    std::vector<std::string> result;
    auto* domain = BindDomain();
    if (!domain)
        return result;
    // With an empty namespace this would be a lone dot, but that case is handled by its own branch
    // below and never uses the prefix.
    std::string prefix = classNamespace + ".";
    for (Interp::Type type : domain->HotTypes()) {
        std::string full = type.FullName();
        if (!type.IsClass() || type.IsArray() || type.IsEnum() || type.IsCompilerGenerated() || full.find('<') != std::string::npos)
            continue;
        if (classNamespace.empty()) {
            // Both tests on the name keep out nested types, whose full names contain a plus sign.
            if (type.Namespace().empty() && full.find('.') == std::string::npos && full.find('+') == std::string::npos)
                result.push_back(full);
        } else if (full.starts_with(prefix)) {
            // Types of deeper namespaces are listed too, with the chosen namespace cut off. For
            // "Game", the name "Game.UI.Panel" matches the prefix at 0, the index jumps to 5 and
            // the rest is copied as "UI.Panel". GetClassTypeName joins the two parts back into the
            // full name.
            std::string shown;
            for (size_t at = 0; at < full.size();) {
                if (full.compare(at, prefix.size(), prefix) == 0) {
                    at += prefix.size();
                } else {
                    shown += full[at];
                    at++;
                }
            }
            result.push_back(shown);
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Records this class as the owner of the field, which is the type SetEnumVal and EnumVal search
// for it. An index past the end is ignored.
void ClassData::SetFieldEleType(size_t index)
{
    if (index < fields.size())
        fields[index].FieldTypeDef = GetClassTypeName();
}

// Translates the chosen enum name into the number that SetVal later assigns. Fields of other kinds
// are left untouched.
void ClassField::SetEnumVal()
{
    if (fieldType != FieldType::Enum)
        return;
    // Reset first, so an owner type or field that cannot be found leaves 0 and not the number of
    // an earlier choice.
    enumActualVal = 0;
    Interp::Type owner = Tools::GetHotType(FieldTypeDef);
    auto field = owner ? owner.FindField(fieldName, Interp::MemberScope::Inherited) : std::nullopt;
    if (!field)
        return;
    auto number = Tools::GetEnumValueAsNumber(field->FieldType(), enumVal);
    enumActualVal = number ? number.Value() : 0;
}

// Gives the names to choose from, or no list at all when the field is not an enum or its owner
// type or member cannot be found.
std::optional<std::vector<std::string>> ClassField::EnumVal() const
{
    if (fieldType != FieldType::Enum)
        return std::nullopt;
    Interp::Type owner = Tools::GetHotType(FieldTypeDef);
    auto field = owner ? owner.FindField(fieldName, Interp::MemberScope::Inherited) : std::nullopt;
    return field ? Tools::GetEnumAllNames(field->FieldType()) : std::nullopt;
}

std::string ClassBind::BindingName() const
{
    return gameObject() ? gameObject()->name : name;
}

// Takes one of three routes: a component whose base type has its own adaptor, an ordinary script
// component, or a plain class held by a non-component adaptor. Returns an empty instance, after
// logging, when the type or the needed carrier class is unknown. Behaviours are left disabled,
// because enabling belongs to Active, after the fields are set.
Interp::Instance ClassBind::AddClass(ClassData& classData)
{
    auto* domain = BindDomain();
    std::string fullName = classData.GetClassTypeName();
    Interp::Type type = domain ? domain->FindHotType(fullName) : Interp::Type();
    if (!type) {
        Log::PrintError("自动绑定" + BindingName() + "出错：" + fullName + "不存在，已跳过");
        return {};
    }
    // SetVal and Active look members up on this type, so it is stored before any route is chosen.
    // A found type also implies a non-null domain, which makes the dereferences below valid.
    classData.ClassType = type;
    Interp::Type base = Tools::GetRealType(type.BaseType());
    Interp::Type scriptBase = Tools::ScriptComponentType(*domain);
    bool isComponent = scriptBase && (scriptBase.IsAssignableFrom(type) || (base && scriptBase.IsAssignableFrom(base)));
    auto* adaptor = base ? domain->FindCrossBindingAdaptor(base) : nullptr;
    // True for script components whose base is served by an adaptor other than the plain
    // ScriptComponent one; these need that adaptor's own carrier class.
    bool special = isComponent && adaptor && adaptor->BaseTypeName() != "Engine.ScriptComponent";
    Engine::SceneObject& object = *gameObject();

    if (special) {
        // Checked before anything is created, so a missing carrier class leaves the scene object
        // unchanged.
        auto const* carrierType = Engine::ComponentRegistry::Find(adaptor->AdaptorTypeName());
        if (!carrierType) {
            Log::PrintError(type.FullName() + ", need to generate adapter");
            return {};
        }
        // No constructor runs yet. It is invoked further down, once the carrier holds the instance
        // and ClrInstance is set, so constructor code runs on an instance already tied to its
        // component.
        auto made = domain->CreateUninitialized(type);
        if (!made)
            throw Engine::ExceptionCarrier(ToExceptionInfo(made.GetError()));
        auto* component = object.AddComponent(carrierType->create());
        if (auto* behaviour = dynamic_cast<Engine::Behaviour*>(component))
            behaviour->SetEnabled(false);
        if (auto* componentCarrier = dynamic_cast<ComponentAdapter::Adaptor*>(component)) {
            componentCarrier->SetAppDomain(domain);
            componentCarrier->SetILInstance(made.Value());
        } else if (auto bound = domain->BindEngineObject(component->GetId(), made.Value()); !bound) {
            // Another adaptor's carrier class holds its instance as the managed object of its id.
            throw Engine::ExceptionCarrier(ToExceptionInfo(bound.GetError()));
        }
        classData.ClrInstance = component;
        // A class without a parameterless constructor skips this step and is returned as created.
        if (auto ctor = type.FindConstructor(0)) {
            if (auto done = domain->Invoke(*ctor, Interp::Value(made.Value())); !done)
                throw Engine::ExceptionCarrier(ToExceptionInfo(done.GetError()));
        }
        return made.Value();
    }

    if (isComponent) {
        // Creates instance and carrier in one call. Later and No hold back activation and
        // enabling, so that Awake sees the values SetVal assigns in between.
        auto added = ComponentAdapter::AddTo(object, *domain, type, ComponentAdapter::Activation::Later, ComponentAdapter::Enabled::No);
        if (!added)
            throw Engine::ExceptionCarrier(ToExceptionInfo(added.GetError()));
        classData.ClrInstance = added.Value();
        classData.Added = true;
        return added.Value()->ILInstance();
    }

    // Unlike the adaptor route above, the instance is made before the carrier, so a failure here
    // adds no component.
    auto made = domain->CreateInstance(type);
    if (!made)
        throw Engine::ExceptionCarrier(ToExceptionInfo(made.GetError()));
    // The static_cast relies on AddComponent returning the very component it was passed.
    auto* carrier = static_cast<ClassBindNonComponentAdapter::Adaptor*>(object.AddComponent(std::make_unique<ClassBindNonComponentAdapter::Adaptor>()));
    carrier->SetEnabled(false);
    carrier->SetILInstance(made.Value());
    Interp::Type vbehaviour = domain->FindHotType("Velmor.Core.VBehaviour");
    // Stays false when the domain has no Velmor.Core.VBehaviour type.
    carrier->isVBehaviour = vbehaviour && vbehaviour.IsAssignableFrom(type);
    carrier->SetAppDomain(domain);
    classData.ClrInstance = carrier;
    classData.Added = true;
    if (carrier->isVBehaviour) {
        // Such classes are not components, so their scene object is handed over by id. This
        // happens before SetVal assigns the described fields; a class without the field is left as
        // it is.
        if (auto field = type.FindField("_gameObject", Interp::MemberScope::Inherited))
            (void)domain->SetField(*field, Interp::Value(made.Value()), Interp::Value(object.GetId()));
    }
    return made.Value();
}

// Works through the fields in list order, each in three steps: find the member, convert the stored
// data to its type, assign it. A failure ends only that field. Does nothing when the carrier from
// AddClass is gone or holds no instance.
void ClassBind::SetVal(ClassData& classData)
{
    Carried carried = CarriedBy(classData.ClrInstance.Get());
    if (!carried.instance)
        return;
    auto* domain = carried.domain;
    Interp::Type type = classData.ClassType;
    // Cleared so that a repeated call reports its own outcome and not that of an earlier one.
    classData.BoundData = false;

    for (ClassField const& field : classData.fields) {
        Interp::Instance const& target = carried.instance;
        if (!domain || !target)
            break;
        // Built only for a message: most fields bind without one.
        auto prefix = [&] { return "自动绑定" + BindingName() + "出错：" + classData.GetClassTypeName() + "." + field.fieldName; };
        Member member = FindMember(type, field.fieldName);
        // A misspelt name says so, whatever the field's kind, instead of failing its value.
        if (!member.field && !member.property) {
            Log::PrintError(prefix() + "赋值出错：" + classData.GetClassTypeName() + "没有名为" + field.fieldName + "的字段或属性，已跳过");
            continue;
        }
        Interp::Type memberType = member.MemberType();

        // Produces the value or the reason there is none, and never writes to the target.
        // Returning an outcome lets one place below print the value failures of all field kinds.
        auto convert = [&]() -> Converted {
            switch (field.fieldType) {
            case FieldType::Number: {
                if (!memberType)
                    return Fail(NullReference());
                // Text is parsed only into types from outside the interpreted code; an interpreted
                // member type is reported as an invalid cast.
                if (!IsNativeType(memberType))
                    return Fail(Interp::Error::Managed("System.InvalidCastException", "Specified cast is not valid."));
                auto parsed = Tools::GetPrimitiveFromString(memberType, field.value ? std::optional<std::string_view>(*field.value) : std::nullopt);
                if (!parsed)
                    return Fail(parsed.GetError());
                return { Converted::Kind::Value, std::move(parsed).Value(), {} };
            }
            case FieldType::String:
                // A missing text is assigned as an empty value here, whereas Bool treats it as a
                // failure.
                return { Converted::Kind::Value, field.value ? Interp::Value(*field.value) : Interp::Value(), {} };
            case FieldType::Bool: {
                if (!field.value)
                    return Fail(Interp::Error::Managed("System.ArgumentNullException", "Value cannot be null."));
                // The comparison ignores case: "True" and "TRUE" both give true. Other text, such
                // as "1", gives false without an error. The cast to unsigned char is needed
                // because tolower is undefined for negative char values.
                std::string lower;
                for (char c : *field.value)
                    lower += char(std::tolower(static_cast<unsigned char>(c)));
                return { Converted::Kind::Value, Interp::Value(lower == "true"), {} };
            }
            case FieldType::SceneObject: {
                // A reference to a script stands for the scene object it sits on. Anything else
                // fails as an invalid cast, including a null reference, since both casts then
                // yield null.
                auto* referenced = field.sceneObject.Get();
                if (auto* sceneObject = dynamic_cast<Engine::SceneObject*>(referenced))
                    return { Converted::Kind::Value, Interp::Value(sceneObject->GetId()), {} };
                if (auto* script = dynamic_cast<Engine::ScriptComponent*>(referenced))
                    return { Converted::Kind::Value, Interp::Value(script->gameObject()->GetId()), {} };
                return Fail(Interp::Error::Managed("System.InvalidCastException", "Specified cast is not valid."));
            }
            case FieldType::SceneComponent: {
                auto* referenced = field.sceneObject.Get();
                // A scene object referenced where a component is wanted is resolved through the
                // member's type. Other references pass by id, and a null one becomes an empty
                // value instead of a failure.
                if (auto* sceneObject = dynamic_cast<Engine::SceneObject*>(referenced)) {
                    return { Converted::Kind::Value, Tools::GetInstanceFromGO(memberType, sceneObject), {} };
                }
                return { Converted::Kind::Value, referenced ? Interp::Value(referenced->GetId()) : Interp::Value(), {} };
            }
            case FieldType::HotUpdateResource: {
                // Done before the lookup in SpriteFromTexture, so a sprite whose texture is gone
                // is not handed out again.
                DropSpritesOfGoneTextures();
                // A set path wins over the value text, and with neither the path is empty.
                std::string assetPath = field.path ? *field.path : field.value.value_or("");
                auto asset = AssetMgr::Load(assetPath);
                auto* loaded = asset.Get();
                // A texture's id would not fit a sprite member, so the shared sprite made from
                // that texture is assigned instead.
                if (loaded && memberType && memberType.FullName() == "Engine.Sprite") {
                    if (auto* texture = dynamic_cast<Engine::Texture2D*>(loaded))
                        return { Converted::Kind::Value, SpriteFromTexture(*texture), {} };
                }
                return { Converted::Kind::Value, loaded ? Interp::Value(loaded->GetId()) : Interp::Value(), {} };
            }
            case FieldType::NotSupported:
                return Skip();
            case FieldType::PrimitiveTypeList:
            case FieldType::SceneObjectTypeList: {
                Interp::Value made;
                // Holds three outcomes: an error when an element cannot be converted, false when
                // the member is neither a list nor an array, and true when the collection was
                // made.
                Interp::Result<bool> ok = false;
                if (field.fieldType == FieldType::PrimitiveTypeList) {
                    ok = Tools::MakeHotArray(memberType, true, made, std::span<std::string const>(field.primitiveTypeList), std::nullopt);
                } else {
                    // Null references are kept in place, so positions and length match the stored
                    // list.
                    std::vector<Engine::Object*> objects;
                    for (auto const& ref : field.sceneObjectTypeList)
                        objects.push_back(ref.Get());
                    ok = Tools::MakeHotArray(memberType, false, made, std::nullopt, std::span<Engine::Object* const>(objects));
                }
                // An element that does not parse is that element's value failure.
                if (!ok) {
                    Interp::Type element = memberType.ElementType();
                    // Parses the texts again to find the first one that fails: for integers from
                    // "1", "x" and "3" the message names "x". If none fails here, the field's own
                    // value is shown.
                    auto failed = std::find_if(field.primitiveTypeList.begin(), field.primitiveTypeList.end(),
                        [&](std::string const& text) { return !Tools::GetPrimitiveFromString(element, std::string_view(text)); });
                    return Fail(ok.GetError(), failed == field.primitiveTypeList.end() ? std::nullopt : std::optional<std::string>(*failed));
                }
                if (!ok.Value()) {
                    Log::PrintError(prefix() + "赋值出错：" + field.fieldName + "不是List或Array，已跳过");
                    // The message has just been printed, so Skip keeps the general one from
                    // following it.
                    return Skip();
                }
                return { Converted::Kind::Value, std::move(made), {} };
            }
            case FieldType::Color:
                return { Converted::Kind::Value, Interp::Value::FromStruct(field.color), {} };
            case FieldType::Vector2:
                return { Converted::Kind::Value, Interp::Value::FromStruct(field.v2), {} };
            case FieldType::Vector3:
                return { Converted::Kind::Value, Interp::Value::FromStruct(field.v3), {} };
            case FieldType::Vector4:
                return { Converted::Kind::Value, Interp::Value::FromStruct(field.v4), {} };
            case FieldType::Quaternion:
                return { Converted::Kind::Value, Interp::Value::FromStruct(field.q), {} };
            case FieldType::Matrix4x4:
                return { Converted::Kind::Value, Interp::Value::FromStruct(field.m4), {} };
            case FieldType::Rect:
                return { Converted::Kind::Value, Interp::Value::FromStruct(field.r), {} };
            case FieldType::LayerMask:
                return { Converted::Kind::Value, Interp::Value::FromStruct(Engine::LayerMask { field.lm }), {} };
            case FieldType::Enum: {
                if (!memberType)
                    return Fail(NullReference());
                // Uses the stored number and not the name, so SetEnumVal must have run since the
                // name last changed.
                auto number = Tools::GetEnumObjectFromNumber(memberType, field.enumActualVal);
                if (!number)
                    return Fail(number.GetError());
                return { Converted::Kind::Value, std::move(number).Value(), {} };
            }
            }
            // Reached only by a kind that no case handles; it is reported like any other value
            // failure.
            return Fail(Interp::Error::Managed("System.ArgumentOutOfRangeException", "unknown field type " + std::to_string(int(field.fieldType))));
        };

        Converted converted = convert();
        if (converted.kind == Converted::Kind::Skipped)
            continue;
        if (converted.kind == Converted::Kind::Failed) {
            Log::PrintError(prefix() + "获取值" + converted.failedText.value_or(field.value.value_or("")) + "出错：" + converted.error.message + "," + converted.error.stackTrace + "，已跳过");
            continue;
        }
        // Set before the assignment is tried, and one converted field is enough. Later failures do
        // not clear it.
        classData.BoundData = true;

        // Starts as a failure and is overwritten by whichever setter applies.
        Interp::Result<void> assigned = NullReference();
        if (member.field)
            assigned = domain->SetField(*member.field, Interp::Value(target), converted.value);
        else if (member.property)
            assigned = domain->SetProperty(*member.property, Interp::Value(target), converted.value);
        if (!assigned)
            Log::PrintError(prefix() + "赋值出错：" + assigned.GetError().message + "，已跳过");
    }
}

// Last step for a class: calls Awake, enables the carrier and removes this binding component. Does
// nothing when the carrier is gone or empty.
void ClassBind::Active(ClassData& classData)
{
    auto* carrierComponent = classData.ClrInstance.Get();
    Carried carried = CarriedBy(carrierComponent);
    if (!carried.instance)
        return;
    // Without activeAfter the carrier stays as AddClass left it, with no Awake call from here and
    // no enabling.
    if (!classData.activeAfter) {
        Remove();
        return;
    }
    std::string fullName = classData.GetClassTypeName();
    // Only a warning, as activation continues. A class that describes no fields has nothing to
    // bind and gets none.
    if (!classData.BoundData && !classData.fields.empty())
        Log::PrintError("自动绑定" + BindingName() + "出错：" + fullName + "没有成功绑定数据，自动激活成功，但可能会抛出空异常！");
    // The carriers of this host have their activation entry as Awake; another adaptor's carrier
    // class has no Awake of its own that reaches the instance, so the class's Awake is called.
    auto* script = dynamic_cast<Engine::ScriptComponent*>(carrierComponent);
    if (script && dynamic_cast<IHotCarrier*>(carrierComponent)) {
        script->Awake();
        classData.Activated = true;
    } else if (auto awake = classData.ClassType ? classData.ClassType.FindMethod("Awake", 0) : std::nullopt) {
        // Activated keeps Awake from being invoked twice on this route. An exception from Awake is
        // logged, and the component is still enabled below.
        if (!classData.Activated && carried.domain) {
            if (auto done = carried.domain->Invoke(*awake, Interp::Value(carried.instance)); !done)
                Engine::Debug::LogException(ToExceptionInfo(done.GetError()), this);
        }
    } else {
        Log::PrintError((classData.ClassType ? classData.ClassType.FullName() : fullName) + "不包含Awake方法，无法激活，已跳过");
    }
    // Read again from the reference because Awake runs script code that may have destroyed the
    // carrier; a null result simply fails the cast.
    if (auto* behaviour = dynamic_cast<Engine::Behaviour*>(classData.ClrInstance.Get()))
        behaviour->SetEnabled(true);
    classData.Activated = true;
    Remove();
}

// Destroys the binding component only. The carriers are separate components of the scene object
// and stay.
void ClassBind::Remove()
{
    Engine::Object::Destroy(this);
}

// Leaves the running of the steps to the manager instead of calling AddClass, SetVal and Active
// here.
void ClassBind::BindSelf()
{
    ClassBindMgr::DoBind(this);
}

}
