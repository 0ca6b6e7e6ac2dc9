// Abstract base of the global managers and of the per-scene lists.
#pragma once

class ManagerBase {
public:
    virtual ~ManagerBase() = default;
    // One-time set-up; 1 on success.
    virtual int init() = 0;
    // Re-applies what init established; returns 1.
    virtual int refresh() = 0;
};
