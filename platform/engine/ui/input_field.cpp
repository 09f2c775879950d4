/*
 * Keeps an editable text as UTF-8 but edits it as code points. The key and text handlers decode
 * _text, alter the copy and hand it with a new caret to Change, which applies the limits, stores
 * the result, refreshes the label and placeholder, and then notifies. Both handlers act only while
 * _focused is set, which activation turns on and deactivation turns off. LateUpdate measures the
 * stored text up to _caret with the label's own font settings and moves the caret image there.
 */
#include "platform/engine/ui/input_field.h"

#include "platform/core/utf8.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/text.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

namespace {

std::string EncodeUtf8(std::u32string_view text)
{
    return Velmor::Utf32ToUtf8(text);
}

}

void InputField::SetText(std::string text)
{
    // The caret stays where it was unless the new text is shorter: a caret at 8 with a
    // five-character text moves to 5.
    auto decoded = DecodeUtf8(text);
    Change(decoded, std::min<int>(_caret, int(decoded.size())));
}

void InputField::SetTextWithoutNotify(std::string text)
{
    auto decoded = DecodeUtf8(text);
    if (characterLimit > 0 && int(decoded.size()) > characterLimit)
        decoded.resize(size_t(characterLimit));
    _text = EncodeUtf8(decoded);
    _caret = std::min<int>(_caret, int(decoded.size()));
    ShowText();
}

// Common path of SetText, key edits and typed text. The caret is clamped only after the limit and
// the line break removal, since either can shorten the text below the caret the caller asked for.
void InputField::Change(std::u32string text, int caret)
{
    if (characterLimit > 0 && int(text.size()) > characterLimit)
        text.resize(size_t(characterLimit));
    if (lineType == LineType::SingleLine)
        std::erase_if(text, [](char32_t c) { return c == '\n' || c == '\r'; });
    _caret = std::clamp(caret, 0, int(text.size()));
    std::string encoded = EncodeUtf8(text);
    // Equal text raises no event, but the caret has moved by now and the label is still rewritten.
    if (encoded == _text) {
        ShowText();
        return;
    }
    _text = std::move(encoded);
    // The label and placeholder are brought up to date before the event, so a listener sees them
    // matching the value it receives.
    ShowText();
    onValueChanged.Invoke(_text);
}

void InputField::ShowText()
{
    if (auto* t = textComponent.Get()) {
        t->text = _text;
        // Rich text is switched off on each refresh, so markup that a user types appears as plain
        // characters.
        t->supportRichText = false;
    }
    if (auto* p = placeholder.Get())
        p->SetEnabled(_text.empty());
}

void InputField::ActivateInputField()
{
    // Select and PointerClick both lead here. A second call during an edit must not retake
    // _original, or Escape would restore half-edited text, nor throw the caret to the end.
    if (_focused || !IsInteractable())
        return;
    _focused = true;
    _original = _text;
    _caret = int(DecodeUtf8(_text).size());
    // LateUpdate counts the blink from this moment, so the caret starts in its visible half.
    _focusTime = Time::unscaledTime();
}

void InputField::DeactivateInputField()
{
    if (!_focused)
        return;
    // Cleared before onEndEdit is raised, so a listener that deactivates the field again returns
    // at the check above instead of raising the event twice.
    _focused = false;
    if (auto* caret = _caretImage.Get())
        caret->SetEnabled(false);
    onEndEdit.Invoke(_text);
}

void InputField::EndEdit()
{
    DeactivateInputField();
}

EventMask InputField::HandledEvents() const
{
    using T = EventTriggerType;
    return Selectable::HandledEvents() | MaskOf(T::PointerClick) | MaskOf(T::UpdateSelected) | MaskOf(T::Submit);
}

void InputField::OnUIEvent(EventTriggerType type, BaseEventData& data)
{
    using T = EventTriggerType;
    switch (type) {
    case T::Select:
        // The base class goes first on selection and last on deselection, so onEndEdit is raised
        // before the base handles the loss of selection.
        Selectable::OnUIEvent(type, data);
        ActivateInputField();
        return;
    case T::Deselect:
        DeactivateInputField();
        Selectable::OnUIEvent(type, data);
        return;
    case T::PointerClick:
        ActivateInputField();
        return;
    case T::Submit:
        if (!_focused)
            ActivateInputField();
        return;
    case T::UpdateSelected:
        data.Use();
        return;
    default:
        Selectable::OnUIEvent(type, data);
    }
}

// While focused, returns true for each key, releases and unhandled keys included; only presses
// have an effect. Unfocused, it returns false and changes nothing.
bool InputField::OnKey(KeyEvent const& key)
{
    if (!_focused || !key.down)
        return _focused;
    auto text = DecodeUtf8(_text);
    int caret = std::clamp(_caret, 0, int(text.size()));
    switch (key.key) {
    case KeyCode::Backspace:
        if (!readOnly && caret > 0) {
            // Removes the code point before the caret: "abc" with the caret at 2 becomes "ac" with
            // the caret at 1.
            text.erase(size_t(caret - 1), 1);
            Change(text, caret - 1);
        }
        return true;
    case KeyCode::Delete:
        if (!readOnly && caret < int(text.size())) {
            text.erase(size_t(caret), 1);
            Change(text, caret);
        }
        return true;
    case KeyCode::LeftArrow:
        // Caret moves leave the text alone, so they skip Change, raise no event and also work when
        // readOnly; LateUpdate picks up the new position.
        _caret = std::max(0, caret - 1);
        return true;
    case KeyCode::RightArrow:
        _caret = std::min(int(text.size()), caret + 1);
        return true;
    case KeyCode::Home:
        _caret = 0;
        return true;
    case KeyCode::End:
        _caret = int(text.size());
        return true;
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
        if (lineType == LineType::MultiLineNewline) {
            if (!readOnly) {
                text.insert(size_t(caret), 1, U'\n');
                Change(text, caret + 1);
            }
        } else {
            EndEdit();
        }
        return true;
    case KeyCode::Escape: {
        auto original = DecodeUtf8(_original);
        // The restore goes through Change, so onValueChanged fires if the text differs. It must
        // precede EndEdit for onEndEdit to carry the restored text.
        Change(original, int(original.size()));
        EndEdit();
        return true;
    }
    default:
        return true;
    }
}

bool InputField::OnTextInput(std::string const& typed)
{
    if (!_focused)
        return false;
    if (readOnly)
        return true;
    auto text = DecodeUtf8(_text);
    int caret = std::clamp(_caret, 0, int(text.size()));
    std::u32string insert;
    // Control characters are dropped, line feed and tab among them, so while typing a line break
    // enters only through the Return case of OnKey.
    for (char32_t c : DecodeUtf8(typed))
        if (c >= 0x20 && c != 0x7F)
            insert += c;
    // Cuts the new characters here because Change would cut the end of the whole text instead.
    // With a limit of 5, "abcd" and the caret at 1, typing "xy" inserts only "x" and gives
    // "axbcd". The max covers a text already over the limit.
    if (characterLimit > 0)
        insert.resize(std::min<size_t>(insert.size(), size_t(std::max(0, characterLimit - int(text.size())))));
    if (insert.empty())
        return true;
    text.insert(size_t(caret), insert);
    Change(text, caret + int(insert.size()));
    return true;
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    ShowText();
}

void InputField::OnDisable()
{
    // Ends a running edit first, so onEndEdit is still raised when the field is disabled in the
    // middle of typing.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::LateUpdate()
{
    Selectable::LateUpdate();
    auto* label = textComponent.Get();
    if (!_focused || !label) {
        if (auto* caret = _caretImage.Get())
            caret->SetEnabled(false);
        return;
    }
    auto* image = _caretImage.Get();
    // The caret image is made at the first focused update and reused later. As a child of the
    // label it follows the label, and with raycastTarget off it does not take pointer hits.
    if (!image) {
        auto* object = SceneObject::Create("Caret", label->transform(), TransformKind::Rect);
        image = object->AddComponent<Image>();
        image->raycastTarget = false;
        _caretImage = image;
    }
    image->color = caretColor;
    // Visible in the first half of each blink: at 0.85 blinks per second, about 0.59 s on and 0.59
    // s off.
    bool visible = caretBlinkRate <= 0 || std::fmod((Time::unscaledTime() - _focusTime) * caretBlinkRate, 1.f) < 0.5f;
    image->SetEnabled(visible);

    Vector2 screen { float(Screen::width()), float(Screen::height()) };
    auto rect = ScreenRectOf(*label->gameObject(), screen);
    float scale = ScaleOf(*label->gameObject(), screen);
    if (!rect || scale <= 0)
        return;
    // Measuring is done in screen pixels; the division by scale at the end returns to canvas
    // units.
    auto settings = label->SettingsFor({ rect->width, rect->height }, scale);
    auto& metrics = CurrentFontMetrics();
    LineMetrics line = metrics.Line(settings.font);
    auto text = DecodeUtf8(_text);
    int caret = std::clamp(_caret, 0, int(text.size()));
    int lineIndex = 0;
    float x = 0;
    for (int i = 0; i < caret; ++i) {
        if (text[size_t(i)] == '\n') {
            ++lineIndex;
            x = 0;
        } else {
            x += metrics.Advance(settings.font, text[size_t(i)]);
        }
    }
    // The whole line's width for alignment.
    float lineWidth = x;
    for (size_t i = size_t(caret); i < text.size() && text[i] != '\n'; ++i)
        lineWidth += metrics.Advance(settings.font, text[i]);
    int lines = 1 + int(std::count(text.begin(), text.end(), U'\n'));
    float lineHeight = line.lineSkip * settings.lineSpacing;
    // The last line adds its bare lineSkip without the spacing factor: three lines with lineSkip
    // 20 and spacing 1.5 take 2 * 30 + 20 = 80.
    float total = float(lines - 1) * lineHeight + line.lineSkip;
    // The alignment is read as a three by three grid, row by row from the top left: 5 gives column
    // 2 and row 1, right-aligned at middle height.
    int column = int(settings.alignment) % 3, row = int(settings.alignment) / 3;
    float x0 = column == 0 ? 0 : column == 1 ? (rect->width - lineWidth) / 2 : rect->width - lineWidth;
    float top = row == 0 ? 0 : row == 1 ? (rect->height - total) / 2 : rect->height - total;
    auto* rt = image->gameObject()->rectTransform();
    rt->anchorMin = rt->anchorMax = { 0, 1 };
    rt->pivot = { 0, 1 };
    // Anchored at the label's top left with y up, so the distance down to the caret's line is
    // negative.
    rt->anchoredPosition = { std::round(x0 + x) / scale, -(top + float(lineIndex) * lineHeight) / scale };
    rt->sizeDelta = { caretWidth, line.lineSkip / scale };
}

}
