// [x] GameWrapper folders, hooks, drawables, matches, the local player, Execute
// [x] the object wrappers the plugin reads: team bytes, names, the clock, the PRI
// [x] a match's teams as a game array; whether a local match is played, a replay shown
// [ ] every other game object and property of the real SDK
#include "game_objects_sim.h"
#include "game_wrapper.h"
#include "host.h"
#include "plugin_context.h"

using hostsim::objectAt;
using hostsim::SimActor;

// memory_address is a plain number that objectAt turns into a reference to a simulated object. The
// null test must come first, and the type named must be the one that really lies at the address. A
// null wrapper gives 0, the same as an actor on team 0.
unsigned char ActorWrapper::GetTeamNum2() const {
    return IsNull() ? 0 : objectAt<SimActor>(memory_address)->teamNum;
}

// This reads a SimPri, not the SimActor that GetTeamNum2 reads, so the two take their byte from
// different types.
unsigned char PlayerReplicationInfoWrapper::GetTeamNum() const {
    return IsNull() ? 0 : objectAt<hostsim::SimPri>(memory_address)->teamNum;
}

std::string StatEventWrapper::GetEventName() const {
    return memory_address == 0 ? "" : objectAt<hostsim::SimStatEvent>(memory_address)->eventName;
}

int ServerWrapper::GetSecondsRemaining() const {
    return IsNull() ? 0 : objectAt<hostsim::SimMatch>(memory_address)->secondsRemaining;
}

// A null array counts as empty, so a loop up to this count does not run and needs no null test of
// its own.
int gameArrayCount(std::uintptr_t array) {
    if (array == 0) return 0;
    return static_cast<int>(objectAt<hostsim::SimObjectArray>(array)->items.size());
}

// The count also covers the null array: it is 0 there, so no index passes. With two items, 0 and 1
// give an item while -1 and 2 give address 0. The negative test has to precede the cast, which
// would turn -1 into a huge index.
std::uintptr_t gameArrayItem(std::uintptr_t array, int index) {
    if (index < 0 || index >= gameArrayCount(array)) return 0;
    return objectAt<hostsim::SimObjectArray>(array)->items[static_cast<std::size_t>(index)];
}

// Only the array's address is wrapped. A null server passes on address 0, which gameArrayCount
// takes as an empty array.
ArrayWrapper<TeamWrapper> ServerWrapper::GetTeams() const {
    return ArrayWrapper<TeamWrapper>(IsNull() ? 0
                                              : objectAt<hostsim::SimMatch>(memory_address)->teams);
}

int TeamWrapper::GetTeamNum() const {
    return IsNull() ? 0 : objectAt<hostsim::SimTeam>(memory_address)->teamNum;
}

std::string TeamWrapper::GetCustomTeamName() const {
    return IsNull() ? "" : objectAt<hostsim::SimTeam>(memory_address)->customName;
}

LinearColor TeamWrapper::GetPrimaryColor() const {
    return IsNull() ? LinearColor{} : objectAt<hostsim::SimTeam>(memory_address)->primaryColor;
}

// Both branches return a wrapper, so calls can be chained: with no controller the PRI wrapper
// holds address 0, and its own getters are left to answer for that.
PriWrapper PlayerControllerWrapper::GetPRI() const {
    if (IsNull()) return PriWrapper(0);
    return PriWrapper(
        hostsim::addressOf(objectAt<hostsim::SimPlayerController>(memory_address)->pri));
}

std::filesystem::path GameWrapper::GetDataFolder() {
    return context_->host->options().dataFolder;
}

std::filesystem::path GameWrapper::GetBakkesModPath() {
    return context_->host->options().rootFolder;
}

// The event table takes handlers with three arguments, so the plugin's handler is wrapped in one
// that drops the caller and the parameters and passes on just the event's name.
void GameWrapper::HookEventPost(std::string eventName, std::function<void(std::string)> handler) {
    context_->host->events().hook(
        context_, std::move(eventName),
        [handler = std::move(handler)](std::uintptr_t, void*, std::string name) {
            handler(std::move(name));
        });
}

// The handler already has the table's shape and goes in unwrapped, under the same context as in
// HookEventPost.
void GameWrapper::hookWithCaller(std::string eventName,
                                 std::function<void(std::uintptr_t, void*, std::string)> handler) {
    context_->host->events().hook(context_, std::move(eventName), std::move(handler));
}

// The request names the plugin and the event but no handler, so it cannot pick out one of several
// hooks the plugin has on the same event.
void GameWrapper::UnhookEventPost(std::string eventName) {
    context_->host->events().unhook(context_, eventName);
}

void GameWrapper::RegisterDrawable(std::function<void(CanvasWrapper)> handler) {
    context_->host->events().addDrawable(context_, std::move(handler));
}

void GameWrapper::UnregisterDrawables() {
    context_->host->events().removeDrawables(context_);
}

// Only a local match counts here; an online one is answered by IsInOnlineGame.
bool GameWrapper::IsInGame() {
    return context_->host->world().localMatch() != 0;
}

bool GameWrapper::IsInReplay() {
    return context_->host->world().inReplay();
}

// The work captures this wrapper by pointer and hands it to the lambda, so the wrapper must still
// exist whenever the posted work is run. The context goes with it to tell whose work it is.
void GameWrapper::Execute(std::function<void(GameWrapper*)> theLambda) {
    context_->host->postedWork().post(context_,
                                      [this, work = std::move(theLambda)] { work(this); });
}

bool GameWrapper::IsInOnlineGame() {
    return context_->host->world().onlineMatch() != 0;
}

// With no online match the wrapper holds address 0, so its getters give their null answers. The
// address is the one IsInOnlineGame tests.
ServerWrapper GameWrapper::GetOnlineGame() {
    return ServerWrapper(context_->host->world().onlineMatch());
}

// The local match only: during an online match alone this wrapper is null, and GetOnlineGame has
// the match.
ServerWrapper GameWrapper::GetGameEventAsServer() {
    return ServerWrapper(context_->host->world().localMatch());
}

PlayerControllerWrapper GameWrapper::GetPlayerController() {
    return PlayerControllerWrapper(context_->host->world().playerController());
}
