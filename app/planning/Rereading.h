#pragma once
// A screen's read can ask for another read while it runs: a field's save, or a
// removed card committing its field, reloads in the middle of a reload. The nested
// request is kept and served once the running read ends.

class Rereading {
public:
    template <class Read>
    void run(Read&& read) {
        if (running_) {
            again_ = true;
            return;
        }
        running_ = true;
        do {
            again_ = false;
            read();
        } while (again_);
        running_ = false;
    }

private:
    bool running_ = false;
    bool again_ = false;
};
