/*
 * Returns a Slot for writing, whose assignment updates the table and then the settings.
 */
#include "foundation/IntegerCollection.h"

#include <stdexcept>
#include <string>

#include "platform/storage/Settings.h"

IntegerCollection::Slot& IntegerCollection::Slot::operator=(int value) {
    owner_.arr[index_] = value;
    // Index 0 is stored as "ls1".
    engine::settings().setInt("ls" + std::to_string(index_ + 1), value);
    return *this;
}

IntegerCollection::Slot IntegerCollection::operator[](std::size_t index) {
    // Checked here because Slot indexes the array unchecked.
    if (index >= kSize)
        throw std::out_of_range("IntegerCollection index " + std::to_string(index) + " is outside 0..499");
    return Slot(*this, index);
}

int IntegerCollection::operator[](std::size_t index) const { return arr.at(index); }
