/*
 * Builds the default reminder table in code, as a new object on each call, so changing one copy
 * leaves the others alone.
 */
#include "services/PushNotificationMessages.h"

std::shared_ptr<PushNotificationMessages> PushNotificationMessages::FriendlyReminders() {
    auto messages = std::make_shared<PushNotificationMessages>();
    // Titles and texts pair up by position, eight of each: index 2 joins "A sunny day for a stage"
    // with the minute of sunshine. Add or remove entries in both lists together, or the later
    // pairs shift.
    messages->pushNotificationProperty.t = {
        "Your egg misses you!", "The pan is still warm", "A sunny day for a stage", "Flippers at the ready",
        "One more stage?",      "Eggs-cellent news",     "The hand is waiting",     "Time for a quick break",
    };
    messages->pushNotificationProperty.b = {
        "Come back and land it in the pan - your next stage is waiting.",
        "Your last stage is right where you left it. Ready for another try?",
        "Grab a minute of sunshine and flip an egg home.",
        "The flippers are oiled and the egg is ready. Let's play!",
        "A new stage is only a tap away. How far can you get today?",
        "The bonus bucket is filling up with eggs. Catch a combo!",
        "The hand holds the egg and waits for your tap.",
        "A short stage, a big smile. Come and play a round.",
    };
    return messages;
}
