#pragma once

#include <thread>

// The background loader of start-up: reads the bank directory, then the terrorist list, off the user-interface
// thread. Both lists count as loading from Start until the loader has finished. A load that fails has its box shown
// on the thread that runs the application's event loop.
class TLoadBanks
{
public:
    TLoadBanks() = default;
    ~TLoadBanks();
    TLoadBanks(const TLoadBanks&) = delete;
    TLoadBanks& operator=(const TLoadBanks&) = delete;

    void Start();
    // Waits for the loader to finish; nothing happens when it was never started.
    void Join();

private:
    void Run();

    std::thread m_Thread;
};
