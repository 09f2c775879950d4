/*
 * Keeps a pool of dialogs built from one JSON template. Show drops records whose scene object is
 * gone, takes the first hidden dialog or builds another, then fills and activates it. A button
 * press reaches Complete, which hides the dialog and so makes it available again. SetTemplate has
 * to supply a template before the first dialog can be built.
 */
#include "startup/message_box.h"

#include "startup/widgets.h"

#include "platform/core/process_state.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"

namespace {

// An empty templateJson means no template is set. The list shares ownership of the dialogs with
// whoever kept the pointer from Show.
struct MessageBoxState {
    std::string templateJson;
    std::vector<std::shared_ptr<MessageBox>> dialogs;
};

MessageBoxState& State()
{
    // Built on first use, so it doesn't depend on the initialization order of other static
    // objects.
    static MessageBoxState state;
    return state;
}

// The variable exists only so that its initializer registers the reset during static
// initialization.
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("MessageBox", Velmor::ProcessState::Stage::Facades, [] { MessageBox::ResetStatics(); });

Engine::Component* WidgetAt(Engine::SceneObject* root, std::string_view path)
{
    // A path the template lacks gives null, which the matching accessor then returns.
    auto* child = root->transform()->Find(path);
    return child ? Velmor::Widgets::WidgetOn(child->gameObject()) : nullptr;
}

}

std::shared_ptr<MessageBox> MessageBox::Show(std::string_view title, std::string_view content, std::string_view ok, std::string_view no)
{
    auto& dialogs = State().dialogs;
    // Must come before the search: a dialog whose root was destroyed also reports not visible, so
    // it would be picked for reuse and its null gameObject() dereferenced below.
    std::erase_if(dialogs, [](auto const& dialog) { return !dialog->gameObject(); });
    std::shared_ptr<MessageBox> dialog;
    for (auto const& candidate : dialogs) {
        if (!candidate->visible()) {
            dialog = candidate;
            break;
        }
    }
    // Reached when every pooled dialog is on screen: two Shows in a row make two dialogs, and a
    // third after one was closed reuses that one.
    if (!dialog) {
        dialog = Create();
        if (!dialog)
            return nullptr;
        dialogs.push_back(dialog);
    }
    dialog->Fill(title, content, ok, no);
    dialog->gameObject()->SetActive(true);
    return dialog;
}

std::shared_ptr<MessageBox> MessageBox::Create()
{
    auto const& json = State().templateJson;
    if (json.empty()) {
        Engine::Debug::LogError("MessageBox: no dialog template \"MessageBox\"");
        return nullptr;
    }
    auto made = Engine::Object::InstantiateFromJson(json, nullptr, kTemplateName);
    if (!made) {
        Engine::Debug::LogError("MessageBox: the dialog template does not build: " + made.GetError().message);
        return nullptr;
    }
    auto* root = made.Value();
    root->name = std::string(kTemplateName);
    std::shared_ptr<MessageBox> dialog(new MessageBox());
    dialog->_root = root;
    dialog->_title = WidgetAt(root, "Title");
    dialog->_content = WidgetAt(root, "Content/Text");
    dialog->_ok = WidgetAt(root, "Buttons/Ok");
    dialog->_okText = WidgetAt(root, "Buttons/Ok/Text");
    dialog->_no = WidgetAt(root, "Buttons/No");
    dialog->_noText = WidgetAt(root, "Buttons/No/Text");
    // The buttons hold the dialog weakly: a destroyed dialog's record goes with the last owner.
    std::weak_ptr<MessageBox> weak = dialog;
    Velmor::Widgets::AddClickListener(dialog->okButton(), [weak] {
        if (auto self = weak.lock())
            self->Complete(EventId::Ok);
    });
    Velmor::Widgets::AddClickListener(dialog->noButton(), [weak] {
        if (auto self = weak.lock())
            self->Complete(EventId::No);
    });
    return dialog;
}

void MessageBox::Fill(std::string_view title, std::string_view content, std::string_view ok, std::string_view no)
{
    using namespace Velmor::Widgets;
    SetText(this->title(), title);
    SetText(this->content(), content);
    SetText(okText(), ok);
    SetText(noText(), no);
    // Clears what the previous use left behind. Callers must therefore set onComplete after Show
    // returns, not before.
    _isOk = false;
    onComplete = nullptr;
}

void MessageBox::Complete(EventId id)
{
    if (auto* root = gameObject())
        root->SetActive(false);
    _isOk = id == EventId::Ok;
    // The callback is detached before it runs, and the dialog is already hidden. It may therefore
    // call Show, get this same dialog back and set a new onComplete without that being wiped here.
    if (auto callback = std::exchange(onComplete, nullptr))
        callback(id);
}

bool MessageBox::visible() const
{
    auto* root = gameObject();
    return root && root->activeSelf();
}

Engine::SceneObject* MessageBox::gameObject() const
{
    return _root.Get();
}

void MessageBox::Dispose()
{
    // The list is emptied before anything is destroyed, so code running during destruction finds
    // no half-removed dialogs. Pending callbacks are dropped, not called.
    auto dialogs = std::exchange(State().dialogs, {});
    for (auto const& dialog : dialogs) {
        dialog->onComplete = nullptr;
        if (auto* root = dialog->gameObject())
            Engine::Object::DestroyImmediate(root);
    }
}

void MessageBox::SetTemplate(std::string json)
{
    State().templateJson = std::move(json);
}

std::string const& MessageBox::Template()
{
    return State().templateJson;
}

std::vector<std::shared_ptr<MessageBox>> MessageBox::Dialogs()
{
    auto& dialogs = State().dialogs;
    std::erase_if(dialogs, [](auto const& dialog) { return !dialog->gameObject(); });
    return dialogs;
}

void MessageBox::ResetStatics()
{
    // Scene objects stay alive; only the template and the list's share of each dialog are let go.
    State() = {};
}
