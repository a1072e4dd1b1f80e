#include "platform/assets/TemplateLoader.h"

#include <algorithm>
#include <charconv>
#include <memory>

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

// The places of an object's or a component's keys and list entries, written in the
// reader's one place buffer behind the object's own place: reading a value needs its
// place (for a message, should it be wrong), and making each afresh was an allocation
// for every value, object and component of every template. A place handed out is
// good until the next one; the buffer is left as it was found.
class KeyPlaces {
public:
    explicit KeyPlaces(std::string& buffer) : text_(buffer), base_(buffer.size()) {}
    ~KeyPlaces() { text_.resize(base_); }
    KeyPlaces(const KeyPlaces&) = delete;
    KeyPlaces& operator=(const KeyPlaces&) = delete;

    const std::string& of(std::string_view key) {
        text_.resize(base_);
        text_ += '/';
        // A plain loop: find_first_of asks memchr once for every character of the key.
        if (std::none_of(key.begin(), key.end(), [](char c) { return c == '~' || c == '/'; })) return text_.append(key);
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
    // The place of entry `index` of the list at the last key's place, until `leave`.
    const std::string& entry(std::size_t index) {
        entryBase_ = text_.size();
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
        text_ += '/';
        return text_.append(digits, end);
    }
    void leave() { text_.resize(entryBase_); }

private:
    std::string& text_;
    std::size_t base_;
    std::size_t entryBase_ = 0;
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

// simdjson's parser keeps its buffers from file to file: one a thread, and a fresh
// one for a read that starts while another is under way on the same thread.
class ParserLease {
public:
    ParserLease() {
        if (!shared_.busy) {
            shared_.busy = true;
            parser_ = shared_.ready ? &shared_.parser : nullptr;
        } else {
            own_ = std::make_unique<Slot>();
            parser_ = own_->ready ? &own_->parser : nullptr;
        }
    }
    ~ParserLease() {
        if (!own_) shared_.busy = false;
    }
    ParserLease(const ParserLease&) = delete;
    ParserLease& operator=(const ParserLease&) = delete;

    // Null when the parser could not be made ready (no memory): nlohmann's reader then reads.
    simdjson::dom::parser* get() const { return parser_; }

private:
    struct Slot {
        simdjson::dom::parser parser;
        bool ready = parser.allocate(1 << 16, TemplateLoader::kMaxNesting) == simdjson::SUCCESS;
        bool busy = false;
    };
    static thread_local Slot shared_;
    std::unique_ptr<Slot> own_;
    simdjson::dom::parser* parser_ = nullptr;
};
thread_local ParserLease::Slot ParserLease::shared_;

// What simdjson refused, read by nlohmann's reader: it accepts what it always did
// (a byte-order mark, a whole number beyond 64 bits) and names the place of a fault.
json parseRefused(std::string_view text) {
    checkNesting(text, TemplateLoader::kMaxNesting);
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

// A number as nlohmann's get<T> gives it for the value toJson makes.
template <class T>
T numberAs(simdjson::dom::element e) {
    using Type = simdjson::dom::element_type;
    switch (e.type()) {
        case Type::INT64: {
            const std::int64_t n = e.get_int64().value_unsafe();
            return n >= 0 ? static_cast<T>(static_cast<std::uint64_t>(n)) : static_cast<T>(n);
        }
        case Type::UINT64: return static_cast<T>(e.get_uint64().value_unsafe());
        default: break;
    }
    return static_cast<T>(e.get_double().value_unsafe());
}

} // namespace

static_assert(TemplateLoader::kReadPadding >= simdjson::SIMDJSON_PADDING);

json TemplateLoader::parse(std::string_view text) {
    // simdjson reads a well-formed file in a fraction of the time, and refuses
    // lists and objects nested deeper than kMaxNesting as it goes.
    ParserLease lease;
    simdjson::dom::element document;
    if (lease.get() && lease.get()->parse(text.data(), text.size()).get(document) == simdjson::SUCCESS)
        return toJson(document);
    return parseRefused(text);
}

// Builds the tree straight from simdjson's document: the objects and components
// are walked where they lie, and only each field's value is made into the JSON
// value the field codecs read. An object's keys are taken in nlohmann's order (by
// key) and a repeated key keeps its last value, so a template builds, and a broken
// one fails, exactly as when the whole document was made into nlohmann's value.
struct TemplateLoader::Reader {
    using Element = simdjson::dom::element;
    struct Member {
        std::string_view key;
        Element value;
    };

    TemplateLoader& loader;
    // The members of the objects being read, innermost last; each object's run is
    // dropped again when it is done.
    std::vector<Member> members;
    // Field values are handed to their codecs in these, kept from field to field: a
    // number, a text, a flat list (most fields: [x, y], "#RRGGBB", a sprite's name) or
    // an object of one plain member (an asset or a reference: {"asset": path}) then
    // asks for no memory once they have grown. Deeper values are made anew.
    json plain;
    json text = json::string_t();
    json list = json::array();
    json single = json::object();
    json deep;
    // The place being read ("/children/2/components/0"), grown and cut back as the
    // reader goes down and up the tree.
    std::string placeBuffer;

    // Sets `slot` to the plain value `v` (no list, no object) as toJson makes it; a
    // slot that holds a value of the same kind already is written in place.
    static void setPlain(json& slot, Element v) {
        using Type = simdjson::dom::element_type;
        using Kind = json::value_t;
        // By the slot's exact kind: nlohmann hands out its whole-number storage for
        // signed and unsigned values alike.
        const Kind kind = slot.type();
        switch (v.type()) {
            case Type::INT64: {
                const std::int64_t n = v.get_int64().value_unsafe();
                if (n >= 0 && kind == Kind::number_unsigned) {
                    *slot.get_ptr<json::number_unsigned_t*>() = static_cast<std::uint64_t>(n);
                    return;
                }
                if (n < 0 && kind == Kind::number_integer) {
                    *slot.get_ptr<json::number_integer_t*>() = n;
                    return;
                }
                break;
            }
            case Type::UINT64:
                if (kind == Kind::number_unsigned) {
                    *slot.get_ptr<json::number_unsigned_t*>() = v.get_uint64().value_unsafe();
                    return;
                }
                break;
            case Type::DOUBLE:
                if (kind == Kind::number_float) {
                    *slot.get_ptr<json::number_float_t*>() = v.get_double().value_unsafe();
                    return;
                }
                break;
            case Type::STRING:
                if (kind == Kind::string) {
                    slot.get_ref<json::string_t&>().assign(v.get_string().value_unsafe());
                    return;
                }
                break;
            case Type::BOOL:
                if (kind == Kind::boolean) {
                    *slot.get_ptr<json::boolean_t*>() = v.get_bool().value_unsafe();
                    return;
                }
                break;
            default: break;
        }
        slot = toJson(v);
    }

    // The value `v` as toJson makes it, valid until the next call.
    const json& valueOf(Element v) {
        using Type = simdjson::dom::element_type;
        switch (v.type()) {
            case Type::ARRAY: {
                const simdjson::dom::array items = v.get_array().value_unsafe();
                for (Element item : items) {
                    if (item.is_array() || item.is_object()) {
                        deep = toJson(v);
                        return deep;
                    }
                }
                json::array_t& entries = *list.get_ptr<json::array_t*>();
                entries.resize(items.size());
                std::size_t i = 0;
                for (Element item : items) setPlain(entries[i++], item);
                return list;
            }
            case Type::OBJECT: {
                const simdjson::dom::object fields = v.get_object().value_unsafe();
                if (fields.size() == 1) {
                    const simdjson::dom::key_value_pair field = *fields.begin();
                    if (!field.value.is_array() && !field.value.is_object()) {
                        json::object_t& members = *single.get_ptr<json::object_t*>();
                        if (members.size() != 1 || members.begin()->first != field.key) {
                            members.clear();
                            members.emplace(std::string(field.key), json());
                        }
                        setPlain(members.begin()->second, field.value);
                        return single;
                    }
                }
                deep = toJson(v);
                return deep;
            }
            case Type::STRING: text.get_ref<json::string_t&>().assign(v.get_string().value_unsafe()); return text;
            default: setPlain(plain, v); return plain;
        }
    }

    [[noreturn]] void mismatch(const std::string& where, std::string_view expected, Element v) const {
        field_detail::mismatch(loader, where, expected, toJson(v));
    }

    // The order of std::string_view (bytes as unsigned), deciding most pairs of keys
    // by their first byte without a call to memcmp.
    static bool keyBefore(std::string_view a, std::string_view b) {
        if (!a.empty() && !b.empty() && a[0] != b[0])
            return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
        return a < b;
    }

    // Appends the members of `o` sorted by key, a repeated key's last value only;
    // returns the end of the run.
    std::size_t collect(simdjson::dom::object o) {
        const std::size_t base = members.size();
        for (const simdjson::dom::key_value_pair field : o) members.push_back({field.key, field.value});
        const auto first = members.begin() + static_cast<std::ptrdiff_t>(base);
        // An insertion sort: stable, and without the buffer std::stable_sort asks for;
        // an object has a handful of keys.
        for (auto it = first; it != members.end(); ++it) {
            Member m = *it;
            auto hole = it;
            for (; hole != first && keyBefore(m.key, (hole - 1)->key); --hole) *hole = *(hole - 1);
            *hole = m;
        }
        // Of equal keys the last one read stands (stable sort kept the reading order).
        auto out = first;
        for (auto it = first; it != members.end(); ++it) {
            if (it + 1 != members.end() && (it + 1)->key == it->key) continue;
            *out++ = *it;
        }
        members.erase(out, members.end());
        return members.size();
    }
    const Member* find(std::size_t base, std::size_t end, std::string_view key) const {
        for (std::size_t i = base; i < end; ++i) {
            if (members[i].key == key) return &members[i];
        }
        return nullptr;
    }

    // Reads the object at the place now in `placeBuffer`, which it leaves as it found it.
    SceneObject& object(Element node, SceneObject* parent, const std::string& defaultName, int depth) {
        const std::string& where = placeBuffer;
        if (!node.is_object()) mismatch(where, "an object", node);
        if (depth > kMaxObjectDepth) {
            loader.fail(where, "objects are nested more than " + std::to_string(kMaxObjectDepth) +
                                   " deep (through \"children\")");
        }
        const std::size_t base = members.size();
        const std::size_t end = collect(node.get_object().value_unsafe());

        std::string name = defaultName;
        if (const Member* m = find(base, end, "name")) {
            if (!m->value.is_string()) mismatch(at(where, "name"), "a name", m->value);
            name = std::string(m->value.get_string().value_unsafe());
            if (name.find('/') != std::string::npos) loader.fail(at(where, "name"), "a name may not contain '/'");
        }
        SceneObject* made = loader.scene_.createObject(std::move(name), parent);
        if (!parent) loader.root_ = made;

        KeyPlaces places(placeBuffer);
        for (std::size_t i = base; i < end; ++i) {
            // Copied: reading the children adds to `members`.
            const std::string_view key = members[i].key;
            const Element v = members[i].value;
            const std::string& place = places.of(key);
            if (key == "name" || (!key.empty() && key[0] == '$')) {
                continue;
            } else if (key == "tag") {
                if (!v.is_string()) mismatch(place, "a tag", v);
                made->setTag(std::string(v.get_string().value_unsafe()));
            } else if (key == "active") {
                if (!v.is_bool()) mismatch(place, "true or false", v);
                made->setActive(v.get_bool().value_unsafe());
            } else if (key == "position") {
                Vec3 p;
                FieldCodec<Vec3>::load(p, valueOf(v), loader, place);
                kPositionBounds.check(p, loader, place);
                made->setLocalPosition(p);
            } else if (key == "rotation") {
                if (!v.is_number()) mismatch(place, "a number", v);
                const float degrees = static_cast<float>(numberAs<double>(v));
                kRotationBounds.check(degrees, loader, place);
                made->setLocalRotation(degrees);
            } else if (key == "scale") {
                if (v.is_number()) {
                    const float s = numberAs<float>(v);
                    kScaleBounds.check(s, loader, place);
                    made->setLocalScale({s, s, s});
                } else {
                    const json& value = valueOf(v);
                    Vec3 s;
                    FieldCodec<Vec3>::load(s, value, loader, place);
                    if (value.size() == 2) s.z = 1;
                    kScaleBounds.check(s, loader, place);
                    made->setLocalScale(s);
                }
            } else if (key == "components") {
                if (!v.is_array()) mismatch(place, "a list of components", v);
                const simdjson::dom::array list = v.get_array().value_unsafe();
                made->reserve(0, list.size());
                std::size_t n = 0;
                for (Element entry : list) {
                    places.entry(n++);
                    component(entry, *made);
                    places.leave();
                }
            } else if (key == "children") {
                if (!v.is_array()) mismatch(place, "a list of objects", v);
                const simdjson::dom::array list = v.get_array().value_unsafe();
                made->reserve(list.size(), 0);
                std::size_t n = 0;
                for (Element child : list) {
                    places.entry(n++);
                    object(child, made, "Object", depth + 1);
                    places.leave();
                }
            } else {
                loader.fail(place, "unknown key \"" + std::string(key) +
                                       "\" (an object has name, tag, active, position, rotation, scale, "
                                       "components and children)");
            }
        }
        members.resize(base);
        return *made;
    }

    // Reads the component at the place now in `placeBuffer`, which it leaves as it found it.
    void component(Element entry, SceneObject& object) {
        const std::string& where = placeBuffer;
        if (!entry.is_object()) mismatch(where, "a component {\"type\": name, fields...}", entry);
        const std::size_t base = members.size();
        const std::size_t end = collect(entry.get_object().value_unsafe());
        const Member* typeMember = find(base, end, "type");
        if (!typeMember) loader.fail(where, "the component has no \"type\"");
        if (!typeMember->value.is_string()) mismatch(at(where, "type"), "a component type name", typeMember->value);
        const std::string_view typeName = typeMember->value.get_string().value_unsafe();
        const ComponentType* type = ComponentRegistry::find(typeName);
        if (!type) loader.fail(at(where, "type"), "unknown component type \"" + std::string(typeName) + "\"");

        std::shared_ptr<Component> made = type->make();
        Component& component = *made;
        object.attach(std::move(made));
        KeyPlaces places(placeBuffer);
        for (std::size_t i = base; i < end; ++i) {
            const std::string_view key = members[i].key;
            const Element v = members[i].value;
            const std::string& place = places.of(key);
            if (key == "type" || (!key.empty() && key[0] == '$')) continue;
            if (key == "enabled") {
                if (!v.is_bool()) mismatch(place, "true or false", v);
                component.setEnabled(v.get_bool().value_unsafe());
                continue;
            }
            const FieldInfo* field = type->field(key);
            if (!field) loader.fail(place, "unknown field \"" + std::string(key) + "\" of " + std::string(typeName));
            field->load(component, valueOf(v), loader, place);
        }
        members.resize(base);
    }
};

SceneObject& TemplateLoader::read(const std::string& text, const std::string& defaultName) {
    ParserLease lease;
    simdjson::dom::parser* parser = lease.get();
    simdjson::dom::element document;
    bool fast =
        parser && parser->parse(text.data(), text.size(), text.capacity() < text.size() + simdjson::SIMDJSON_PADDING)
                          .get(document) == simdjson::SUCCESS;
    std::string canonical;
    if (!fast) {
        // Refused: nlohmann's reader names the fault, or reads what simdjson reads more
        // strictly, which is then built from its plain form.
        canonical = parseRefused(text).dump();
        fast = parser && parser->parse(canonical).get(document) == simdjson::SUCCESS;
        if (!fast) throw TemplateError("/", "the file cannot be read");
    }
    try {
        Reader reader{*this, {}};
        reader.members.reserve(64);
        reader.placeBuffer.reserve(128);
        SceneObject& root = reader.object(document, nullptr, defaultName, 1);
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

SceneObject& TemplateLoader::build(const json& document, const std::string& defaultName) {
    return read(document.dump(), defaultName);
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
    return std::move(*file);
}

} // namespace engine
