#pragma once

#include "platform/engine/ui/selectable.h"
#include "platform/engine/ui/ui_event.h"

#include <string>

namespace Engine::UI {

class Text;
class Image;

// A text box: a press (or selection) focuses it, typed text goes in at the caret, Backspace,
// Delete, the arrows, Home and End edit; Return ends editing in single-line mode (and in
// MultiLineSubmit), Escape ends it restoring the text it had when focused, deselection ends it.
// onValueChanged follows every change, onEndEdit the end of an editing. The caret is an image
// child named "Caret", shown while focused.
class InputField : public Selectable {
public:
    std::string_view TypeName() const override { return "Engine.UI.InputField"; }

    enum class LineType : int32_t { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder; // shown while the text is empty
    int characterLimit = 0; // characters (code points); 0 none
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;
    float caretBlinkRate = 0.85f; // blinks per second; 0 steady
    float caretWidth = 1;
    Color caretColor { 0.2f, 0.2f, 0.2f, 1 };
    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;

    std::string const& text() const { return _text; }
    // Sets the text (cut to the limit); raises onValueChanged when it changed.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    bool isFocused() const { return _focused; }
    // Caret position in code points.
    int caretPosition() const { return _caret; }
    void ActivateInputField();
    void DeactivateInputField();

    EventMask HandledEvents() const override;
    void OnUIEvent(EventTriggerType type, BaseEventData& data) override;
    bool OnKey(KeyEvent const& key) override;
    bool OnTextInput(std::string const& text) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Change(std::u32string text, int caret);
    void EndEdit();
    void ShowText();
    std::string _text;
    std::string _original;
    int _caret = 0;
    bool _focused = false;
    float _focusTime = 0;
    Ref<Image> _caretImage;
};

}
