/*
 * Opens a web address through the platform's opener. On awake the stored settings replace the
 * component's own addresses, and the button on the same object gets a click handler if it has
 * none. Clicks, collider taps and the registered operation all end in OpenURL, which checks the
 * address before looking for an opener and logs a warning when either check fails.
 */
#include "screens/OpenLink.h"

#include "foundation/Enums.h"
#include "foundation/QAV.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/sdk/PlatformServices.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/sdk/Vibrator.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "resources/AudioManager.h"

namespace {

const bool registered = engine::ComponentRegistry::define<OpenLink>("OpenLink")
                            .field("urlAndroid", &OpenLink::urlAndroid)
                            .field("urlIOS", &OpenLink::urlIOS)
                            .operation("OpenURL", &OpenLink::OpenURL);

// The address as a log line can show it: clipped, without control characters.
std::string shown(const std::string& url) {
    std::string s;
    // Without the cast, a byte such as 0xC3 would be negative where char is signed and be taken
    // for a control character.
    for (char c : url.substr(0, 200)) s += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return url.size() > 200 ? s + "..." : s;
}

} // namespace

void OpenLink::awake() {
    engine::SettingsStore& store = engine::settings();
    urlAndroid = store.getString(kUrlAndroidKey, urlAndroid);
    urlIOS = store.getString(kUrlIOSKey, urlIOS);

    engine::Button* button = object().getComponent<engine::Button>();
    if (!button || button->onClick) return; // a button already bound elsewhere keeps its handler
    // The handler holds a reference, not a bare pointer, so a click that comes after the component
    // is gone does nothing.
    engine::Ref<OpenLink> self = ref<OpenLink>();
    button->onClick = [self] {
        OpenLink* link = self.get();
        if (!link) return;
        if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(Enums::SFX::CLICK);
        engine::Vibrator::vibrate(50);
        link->OpenURL();
    };
}

// A collider tap goes straight to the link, without the click sound and vibration of the button
// path.
void OpenLink::onTap() { OpenURL(); }

void OpenLink::OpenURL() {
    if (!engine::UrlOpener::isWebAddress(urlAndroid)) {
        QAV::LogWarning("Link \"" + object().name() + "\": not opening \"" + shown(urlAndroid) +
                        "\", it is not a web address");
        return;
    }
    engine::UrlOpener* opener = engine::PlatformServices::current().urls;
    if (!opener) {
        QAV::LogWarning("Link \"" + object().name() + "\": no way to open " + shown(urlAndroid) + " here");
        return;
    }
    opener->open(urlAndroid);
}
