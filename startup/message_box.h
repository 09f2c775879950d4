#pragma once

#include "platform/engine/objects/object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Component;
class SceneObject;
}

// A modal dialog with a title, a content text and two buttons, made from the dialog template named
// "MessageBox" (child paths "Title", "Content/Text", "Buttons/Ok", "Buttons/Ok/Text", "Buttons/No",
// "Buttons/No/Text"). A dialog closed by a button is hidden and kept for the next Show. Main thread.
class MessageBox {
public:
    enum class EventId : int32_t {
        Ok = 0,
        No = 1,
    };

    static constexpr std::string_view kTemplateName = "MessageBox";

    // Puts a dialog on screen with the four texts (ok labels the first button, no the second),
    // reusing a hidden one when there is one. Null when there is no template to make one from
    // (logged as an error).
    static std::shared_ptr<MessageBox> Show(std::string_view title, std::string_view content, std::string_view ok, std::string_view no);
    // Destroys every dialog, shown or hidden.
    static void Dispose();

    // The template every new dialog is made from: a template object in the scene file's form.
    static void SetTemplate(std::string json);
    static std::string const& Template();
    // The dialogs that exist, shown or hidden (tests, the demo's clicks).
    static std::vector<std::shared_ptr<MessageBox>> Dialogs();
    // Forgets the template and the dialogs without touching objects (tests between engine resets).
    static void ResetStatics();

    // Called once with the pressed button, then cleared.
    std::function<void(EventId)> onComplete;
    bool isOk() const { return _isOk; }
    bool visible() const;

    Engine::SceneObject* gameObject() const;
    Engine::Component* title() const { return _title.Get(); }
    Engine::Component* content() const { return _content.Get(); }
    Engine::Component* okButton() const { return _ok.Get(); }
    Engine::Component* okText() const { return _okText.Get(); }
    Engine::Component* noButton() const { return _no.Get(); }
    Engine::Component* noText() const { return _noText.Get(); }

    // What a press of a button does: closes, sets isOk, calls and clears onComplete.
    void Complete(EventId id);

private:
    static std::shared_ptr<MessageBox> Create();
    void Fill(std::string_view title, std::string_view content, std::string_view ok, std::string_view no);

    Engine::Ref<Engine::SceneObject> _root;
    Engine::Ref<Engine::Component> _title, _content, _ok, _okText, _no, _noText;
    bool _isOk = false;
};
