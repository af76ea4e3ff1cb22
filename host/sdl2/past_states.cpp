/*
 * Makes past states on a worker thread and hands them over through fields guarded by mutex_. go_to
 * records a wish and wakes the worker, which makes the state unlocked, stores it or the failure,
 * and wakes the window to collect it through take_news and shown.
 */
#include "host/sdl2/past_states.h"

namespace host {

namespace {
constexpr size_t kKept = 64;  // states of a few hundred KB each
uint64_t apart(uint64_t a, uint64_t b) {
    return a > b ? a - b : b - a;
}
}  // namespace

PastStates::~PastStates() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    asked_.notify_all();
    // A state being made is finished first, as the worker looks at stopping_ only between states.
    if (worker_.joinable()) worker_.join();
}

void PastStates::go_to(uint64_t refresh) {
    {
        std::lock_guard lock(mutex_);
        wanted_ = refresh;
        if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    }
    asked_.notify_all();
}

void PastStates::leave() {
    std::lock_guard lock(mutex_);
    wanted_.reset();
}

std::optional<uint64_t> PastStates::wanted() const {
    std::lock_guard lock(mutex_);
    return wanted_;
}

std::shared_ptr<const pc::MachineSnapshot> PastStates::shown() const {
    std::lock_guard lock(mutex_);
    if (!wanted_) return nullptr;
    const auto found = made_.find(*wanted_);
    return found == made_.end() ? nullptr : found->second;
}

bool PastStates::take_news(std::string& failure) {
    std::lock_guard lock(mutex_);
    const bool news = news_;
    news_ = false;
    failure = std::move(failure_);
    failure_.clear();
    return news;
}

void PastStates::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(
            lock, [this] { return stopping_ || (wanted_ && made_.find(*wanted_) == made_.end()); });
        if (stopping_) return;
        const uint64_t refresh = *wanted_;
        // Unlocked while making, so the window can ask for another refresh or leave meanwhile.
        lock.unlock();
        pc::MachineSnapshot state;
        std::string why;
        const bool made = link_.past_state()(refresh, state, why);
        lock.lock();
        if (made) {
            made_[refresh] = std::make_shared<const pc::MachineSnapshot>(std::move(state));
            // Keep those nearest the one asked for.
            while (made_.size() > kKept) {
                // The map is ordered, so the farthest state is at one end. With 436 to 500 held
                // and 500 wanted, 436 goes.
                const uint64_t at = wanted_.value_or(refresh);
                auto first = made_.begin(), last = std::prev(made_.end());
                made_.erase(apart(at, first->first) > apart(at, last->first) ? first : last);
            }
        } else {
            failure_ = why;
            // Left in place, the failed wish would be tried again at once, without end; a newer
            // wish is kept.
            if (wanted_ == refresh) wanted_.reset();  // back to the live state
        }
        news_ = true;
        lock.unlock();
        link_.wake();
        lock.lock();
    }
}

}  // namespace host
