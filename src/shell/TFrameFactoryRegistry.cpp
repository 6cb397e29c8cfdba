/*
 * Maps category ids to the functions that create their list frames, through one map shared by
 * registration and lookup.
 */
#include "TFrameFactoryRegistry.h"

#include <map>

namespace {

// A function-local map: registrations run during static initialisation of other units.
std::map<int, TFrameFactory> &factories()
{
    static std::map<int, TFrameFactory> map;
    return map;
}

} // namespace

TFrameFactory TFrameFactoryRegistry::Register(int categoryId, TFrameFactory factory)
{
    auto &map = factories();
    const auto found = map.find(categoryId);
    const TFrameFactory previous = found == map.end() ? nullptr : found->second;
    // A null factory removes the entry, so passing back a returned nullptr restores the
    // unregistered state and Find never meets a stored null.
    if (factory)
        map[categoryId] = factory;
    else
        map.erase(categoryId);
    return previous;
}

TFrameFactory TFrameFactoryRegistry::Find(int categoryId)
{
    const auto &map = factories();
    const auto found = map.find(categoryId);
    return found == map.end() ? nullptr : found->second;
}
