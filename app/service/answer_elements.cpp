#include "service/answer_elements.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace vantrel {

namespace {

// Builds one JSON value from the parser's events as the parser itself builds
// a whole text: an object's key given twice keeps its place and takes the
// later value. It keeps its room from one value to the next.
class ValueBuilder
{
public:
    // The value is built into `target`.
    void begin(Json &target)
    {
        _target = &target;
        _stack.clear();
        _slot = nullptr;
    }

    template <class V> void value(V &&v) { put(std::forward<V>(v)); }

    // The parser's texts are copied, not moved: it keeps their room for the
    // next one.
    void key(const std::string &name) { _slot = &(*_stack.back()->get_ptr<Json::object_t *>())[name]; }

    void open(Json::value_t kind)
    {
        Json *container = put(kind);
        // An object gets room for as many entries as the last object at its
        // depth had: the elements of a list mostly have the same keys, and an
        // object's entries are copied, not moved, each time it grows.
        if (auto *entries = container->get_ptr<Json::object_t *>(); entries && _stack.size() < _lastSizes.size())
            entries->reserve(_lastSizes[_stack.size()]);
        _stack.push_back(container);
    }

    void close()
    {
        if (const auto *entries = _stack.back()->get_ptr<const Json::object_t *>()) {
            if (_lastSizes.size() < _stack.size())
                _lastSizes.resize(_stack.size());
            _lastSizes[_stack.size() - 1] = entries->size();
        }
        _stack.pop_back();
    }

private:
    // Puts the value where the next one goes (the target, the end of the
    // open list, or the entry of the key just given) and says where it is.
    template <class V> Json *put(V &&v)
    {
        if (_stack.empty()) {
            *_target = Json(std::forward<V>(v));
            return _target;
        }
        if (auto *list = _stack.back()->get_ptr<Json::array_t *>())
            return &list->emplace_back(std::forward<V>(v));
        *_slot = Json(std::forward<V>(v));
        return _slot;
    }

    Json *_target = nullptr;
    std::vector<Json *> _stack;
    Json *_slot = nullptr;
    std::vector<size_t> _lastSizes; // by depth
};

// Builds the answer, except for the elements of the outer object's "data"
// list: each is built apart, handed on, and dropped.
class ElementsHandler
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    ElementsHandler(Json &answer, AnswerElements &elements) : _elements(elements) { _answer.begin(answer); }

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(number_integer_t v) { return value(v); }
    bool number_unsigned(number_unsigned_t v) { return value(v); }
    bool number_float(number_float_t v, const string_t &) { return value(v); }
    bool string(string_t &v) { return value(std::as_const(v)); }
    bool binary(binary_t &v) { return value(std::as_const(v)); }

    bool key(string_t &name)
    {
        if (!_inElement) {
            _dataKey = _depth == 1 && name == "data";
            if (_dataKey)
                _elements.start(false);
        }
        builder().key(name);
        return true;
    }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t)
    {
        if (!_inElement && _depth == 1 && _dataKey) {
            // The list itself stays in the answer, empty.
            _answer.open(Json::value_t::array);
            ++_depth;
            _inData = true;
            _index = 0;
            _elements.start(true);
            return true;
        }
        return open(Json::value_t::array);
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    ValueBuilder &builder() { return _inElement ? _element : _answer; }

    // Whether a value starting now is an element of the list.
    bool atElement() const { return _inData && !_inElement && _depth == 2; }

    template <class V> bool value(V &&v)
    {
        if (atElement()) {
            _element.begin(_item);
            _element.value(std::forward<V>(v));
            readElement();
            return true;
        }
        builder().value(std::forward<V>(v));
        return true;
    }

    bool open(Json::value_t kind)
    {
        if (atElement()) {
            _inElement = true;
            _element.begin(_item);
        }
        builder().open(kind);
        ++_depth;
        return true;
    }

    bool close()
    {
        builder().close();
        --_depth;
        if (_inElement && _depth == 2) {
            _inElement = false;
            readElement();
        } else if (_inData && _depth == 1) {
            _inData = false;
        }
        return true;
    }

    void readElement()
    {
        _elements.read(_item, _index++);
        _item = Json();
    }

    ValueBuilder _answer;
    AnswerElements &_elements;
    ValueBuilder _element;
    Json _item;
    int _depth = 0;
    bool _dataKey = false;
    bool _inData = false;
    bool _inElement = false;
    size_t _index = 0;
};

} // namespace

std::optional<Json> parseAnswerObject(const QByteArray &body, AnswerElements *elements)
{
    Json answer;
    if (!elements) {
        answer = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    } else {
        ElementsHandler handler(answer, *elements);
        if (!Json::sax_parse(body.constBegin(), body.constEnd(), &handler))
            return std::nullopt;
    }
    if (answer.is_discarded() || !answer.is_object())
        return std::nullopt;
    return answer;
}

} // namespace vantrel
