#include "platform/assets/TemplateLoader.h"

#include <algorithm>

#include <simdjson.h>

#include "platform/assets/ResourceStore.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/FieldBounds.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace engine {

using field_detail::at;
using field_detail::mismatch;
using nlohmann::json;

TemplateLoader::TemplateLoader(Scene& scene, const ResourceStore* assets) : scene_(scene), assets_(assets) {}

namespace {

// An object's placement is handed on to the physics of its bodies: it must stay finite
// through the products of a deep tree.
constexpr FieldBounds kPositionBounds{-1e6f, 1e6f};
constexpr FieldBounds kRotationBounds{-1e6f, 1e6f};
constexpr FieldBounds kScaleBounds{-1e4f, 1e4f};

// Refuses text whose lists and objects nest deeper than `limit`, before the JSON reader
// sees it: one pass, nothing kept but a count.
void checkNesting(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        }
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                throw TemplateError("line " + std::to_string(line) + ", column " + std::to_string(i - lineStart + 1),
                                    "lists and objects are nested more than " + std::to_string(limit) + " deep");
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
}

// The places of an object's or a component's keys, written one over the other in one
// buffer: reading a value needs its place (for a message, should it be wrong), and
// making each afresh was an allocation for every value of every template. A place
// handed out is good until the next key's.
class KeyPlaces {
public:
    explicit KeyPlaces(const std::string& where) : text_(where) {
        text_ += '/';
        base_ = text_.size();
    }
    const std::string& of(std::string_view key) {
        text_.resize(base_);
        if (key.find_first_of("~/") == std::string_view::npos) return text_.append(key);
        for (char c : key) {
            if (c == '~')
                text_ += "~0";
            else if (c == '/')
                text_ += "~1";
            else
                text_ += c;
        }
        return text_;
    }

private:
    std::string text_;
    std::size_t base_;
};

// The same value as nlohmann's reader gives for the text `e` was read from: whole
// numbers that are not negative are unsigned there, and a repeated key keeps its
// last value.
json toJson(simdjson::dom::element e) {
    using Type = simdjson::dom::element_type;
    switch (e.type()) {
        case Type::ARRAY: {
            json list = json::array();
            const simdjson::dom::array items = e.get_array().value_unsafe();
            json::array_t& entries = *list.get_ptr<json::array_t*>();
            entries.reserve(items.size());
            for (simdjson::dom::element item : items) entries.push_back(toJson(item));
            return list;
        }
        case Type::OBJECT: {
            json object = json::object();
            const simdjson::dom::object fields = e.get_object().value_unsafe();
            json::object_t& members = *object.get_ptr<json::object_t*>();
            for (const simdjson::dom::key_value_pair field : fields)
                members.insert_or_assign(std::string(field.key), toJson(field.value));
            return object;
        }
        case Type::INT64: {
            const std::int64_t n = e.get_int64().value_unsafe();
            return n >= 0 ? json(static_cast<std::uint64_t>(n)) : json(n);
        }
        case Type::UINT64: return json(e.get_uint64().value_unsafe());
        case Type::DOUBLE: return json(e.get_double().value_unsafe());
        case Type::STRING: return json(std::string(e.get_string().value_unsafe()));
        case Type::BOOL: return json(e.get_bool().value_unsafe());
        case Type::NULL_VALUE: break;
    }
    return json(nullptr);
}

} // namespace

json TemplateLoader::parse(std::string_view text) {
    // simdjson reads a well-formed file in a fraction of the time, and refuses
    // lists and objects nested deeper than kMaxNesting as it goes. Whatever it
    // refuses (a fault, but also what it reads more strictly: a byte-order mark, a
    // whole number beyond 64 bits) goes to nlohmann's reader, which accepts what it
    // always did and names the place of a fault.
    static thread_local simdjson::dom::parser fast;
    static thread_local const bool ready = fast.allocate(1 << 16, kMaxNesting) == simdjson::SUCCESS;
    simdjson::dom::element document;
    if (ready && fast.parse(text.data(), text.size()).get(document) == simdjson::SUCCESS) return toJson(document);
    checkNesting(text, kMaxNesting);
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // e.byte counts from 1 and names the last character read.
        const std::size_t last = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        std::size_t line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < last; ++i) {
            if (text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        const std::size_t column = last - lineStart + 1;
        std::string reason = e.what();
        if (auto p = reason.find("column "); p != std::string::npos) {
            if (auto colon = reason.find(": ", p); colon != std::string::npos) reason = reason.substr(colon + 2);
        }
        throw TemplateError("line " + std::to_string(line) + ", column " + std::to_string(column), reason);
    } catch (const json::exception& e) {
        // A number too large for a double (1e400): the reader names the number but not its place.
        std::string reason = e.what();
        if (auto p = reason.find("] "); p != std::string::npos) reason = reason.substr(p + 2);
        throw TemplateError("/", reason);
    }
}

SceneObject& TemplateLoader::build(const json& document, const std::string& defaultName) {
    try {
        SceneObject& root = buildObject(document, nullptr, "", defaultName, 1);
        // Steps added while running these (none today) would run too.
        for (std::size_t i = 0; i < later_.size(); ++i) later_[i]();
        later_.clear();
        return root;
    } catch (...) {
        later_.clear();
        if (root_) {
            scene_.destroy(root_);
            scene_.flushDestroyed();
            root_ = nullptr;
        }
        throw;
    }
}

SceneObject& TemplateLoader::buildObject(const json& node, SceneObject* parent, const std::string& where,
                                         const std::string& defaultName, int depth) {
    if (!node.is_object()) mismatch(*this, where, "an object", node);
    if (depth > kMaxObjectDepth) {
        fail(where, "objects are nested more than " + std::to_string(kMaxObjectDepth) + " deep (through \"children\")");
    }

    std::string name = defaultName;
    if (auto it = node.find("name"); it != node.end()) {
        if (!it->is_string()) mismatch(*this, at(where, "name"), "a name", *it);
        name = it->get<std::string>();
        if (name.find('/') != std::string::npos) fail(at(where, "name"), "a name may not contain '/'");
    }
    SceneObject* object = scene_.createObject(name, parent);
    if (!parent) root_ = object;

    KeyPlaces places(where);
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        const std::string& place = places.of(key);
        if (key == "name" || (!key.empty() && key[0] == '$')) {
            continue;
        } else if (key == "tag") {
            if (!v.is_string()) mismatch(*this, place, "a tag", v);
            object->setTag(v.get<std::string>());
        } else if (key == "active") {
            if (!v.is_boolean()) mismatch(*this, place, "true or false", v);
            object->setActive(v.get<bool>());
        } else if (key == "position") {
            Vec3 p;
            FieldCodec<Vec3>::load(p, v, *this, place);
            kPositionBounds.check(p, *this, place);
            object->setLocalPosition(p);
        } else if (key == "rotation") {
            const float degrees = field_detail::number(v, *this, place);
            kRotationBounds.check(degrees, *this, place);
            object->setLocalRotation(degrees);
        } else if (key == "scale") {
            if (v.is_number()) {
                const float s = v.get<float>();
                kScaleBounds.check(s, *this, place);
                object->setLocalScale({s, s, s});
            } else {
                Vec3 s;
                FieldCodec<Vec3>::load(s, v, *this, place);
                if (v.size() == 2) s.z = 1;
                kScaleBounds.check(s, *this, place);
                object->setLocalScale(s);
            }
        } else if (key == "components") {
            if (!v.is_array()) mismatch(*this, place, "a list of components", v);
            for (std::size_t i = 0; i < v.size(); ++i) buildComponent(v[i], *object, at(place, i));
        } else if (key == "children") {
            if (!v.is_array()) mismatch(*this, place, "a list of objects", v);
            for (std::size_t i = 0; i < v.size(); ++i) buildObject(v[i], object, at(place, i), "Object", depth + 1);
        } else {
            fail(place, "unknown key \"" + key +
                            "\" (an object has name, tag, active, position, rotation, scale, "
                            "components and children)");
        }
    }
    return *object;
}

void TemplateLoader::buildComponent(const json& entry, SceneObject& object, const std::string& where) {
    if (!entry.is_object()) mismatch(*this, where, "a component {\"type\": name, fields...}", entry);
    auto typeIt = entry.find("type");
    if (typeIt == entry.end()) fail(where, "the component has no \"type\"");
    if (!typeIt->is_string()) mismatch(*this, at(where, "type"), "a component type name", *typeIt);
    const std::string typeName = typeIt->get<std::string>();
    const ComponentType* type = ComponentRegistry::find(typeName);
    if (!type) fail(at(where, "type"), "unknown component type \"" + typeName + "\"");

    std::shared_ptr<Component> made = type->make();
    Component& component = *made;
    object.attach(std::move(made));
    KeyPlaces places(where);
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        const std::string& place = places.of(key);
        if (key == "type" || (!key.empty() && key[0] == '$')) continue;
        if (key == "enabled") {
            if (!it.value().is_boolean()) mismatch(*this, place, "true or false", it.value());
            component.setEnabled(it.value().get<bool>());
            continue;
        }
        const FieldInfo* field = type->field(key);
        if (!field) fail(place, "unknown field \"" + key + "\" of " + typeName);
        field->load(component, it.value(), *this, place);
    }
}

void TemplateLoader::later(std::function<void()> step) { later_.push_back(std::move(step)); }

SceneObject& TemplateLoader::findObject(std::string_view path, const std::string& where) {
    if (!root_) fail(where, "there is no template to refer into");
    if (path.empty() || path == ".") return *root_;
    SceneObject* node = root_;
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        SceneObject* next = nullptr;
        for (const auto& child : node->children()) {
            if (child->name() != part) continue;
            if (next) {
                fail(where, "the reference \"" + std::string(path) + "\" is ambiguous: more than one object named \"" +
                                std::string(part) + "\"");
            }
            next = child.get();
        }
        if (!next) {
            fail(where, "the reference \"" + std::string(path) + "\" leads nowhere: no object named \"" +
                            std::string(part) + "\" under \"" + (node == root_ ? std::string(".") : node->name()) +
                            "\"");
        }
        node = next;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (slash != std::string_view::npos && rest.empty())
            fail(where, "the reference \"" + std::string(path) + "\" ends in '/'");
    }
    return *node;
}

std::filesystem::path TemplateLoader::findAsset(std::string_view path, AssetKind kind, const std::string& where) {
    if (std::string problem = ResourceStore::pathProblem(path); !problem.empty()) fail(where, problem);
    const char* what = kind == AssetKind::Template    ? "template"
                       : kind == AssetKind::AudioClip ? "sound clip"
                                                      : "sprite";
    if (!assets_)
        fail(where, std::string("no resource store to find the ") + what + " \"" + std::string(path) + "\" in");
    auto file = assets_->fileOf(path, kind);
    if (!file) fail(where, std::string("there is no ") + what + " \"" + std::string(path) + "\"");
    return *file;
}

} // namespace engine
