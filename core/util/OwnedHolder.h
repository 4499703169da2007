#pragma once
// Single-owner holders of heap objects and buffers. Assigning one holder to
// another frees the target's previous object and moves the source's pointer
// into the target, leaving the source empty; when both already hold the same
// pointer only the source is emptied (the object is not freed); assigning a
// holder to itself changes nothing.
//
//   COwnedObject<T>  an object freed through its (virtual) destructor
//   COwnedBuffer<T>  an array allocated with new T[n]
//   COwnedBlock      a byte block allocated with malloc

#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

namespace talvorn {

struct FreeBlockDeleter {
    void operator()(void* block) const noexcept { std::free(block); }
};

template <class T, class Deleter = std::default_delete<T>>
class COwned {
public:
    using element_type = std::remove_extent_t<T>;
    using pointer = element_type*;

    COwned() noexcept = default;
    explicit COwned(pointer object) noexcept : m_pointer(object) { }
    COwned(COwned&& source) noexcept : m_pointer(source.release()) { }
    // A holder of a derived class moves into a holder of its base.
    template <class U, class = std::enable_if_t<!std::is_array_v<T> && std::is_convertible_v<U*, pointer>>>
    COwned(COwned<U, std::default_delete<U>>&& source) noexcept : m_pointer(source.release())
    { }
    COwned(const COwned&) = delete;
    COwned& operator=(const COwned&) = delete;
    ~COwned() { reset(); }

    COwned& operator=(COwned&& source) noexcept
    {
        if (&source != this) {
            if (source.m_pointer == m_pointer)
                source.m_pointer = nullptr;
            else
                reset(source.release());
        }
        return *this;
    }

    pointer get() const noexcept { return m_pointer; }
    pointer release() noexcept { return std::exchange(m_pointer, nullptr); }
    // Frees the held object and takes object; taking the held pointer again
    // changes nothing.
    void reset(pointer object = nullptr) noexcept
    {
        if (object == m_pointer) return;
        pointer previous = std::exchange(m_pointer, object);
        if (previous != nullptr) Deleter()(previous);
    }

    explicit operator bool() const noexcept { return m_pointer != nullptr; }
    element_type& operator*() const noexcept { return *m_pointer; }
    pointer operator->() const noexcept { return m_pointer; }
    element_type& operator[](size_t index) const noexcept requires std::is_array_v<T> { return m_pointer[index]; }

private:
    pointer m_pointer = nullptr;
};

template <class T>
using COwnedObject = COwned<T>;
template <class T>
using COwnedBuffer = COwned<T[]>;
using COwnedBlock = COwned<unsigned char[], FreeBlockDeleter>;

// The named operations of the holders, for call sites that read better with them.
template <class T>
void TransferOwnedObject(COwnedObject<T>& target, COwnedObject<T>& source) noexcept
{
    target = std::move(source);
}

template <class T>
void MoveOwnedBuffer(COwnedBuffer<T>& target, COwnedBuffer<T>& source) noexcept
{
    target = std::move(source);
}

inline void MoveOwnedBlock(COwnedBlock& target, COwnedBlock& source) noexcept { target = std::move(source); }

template <class T, class Deleter>
void FreeOwnedBuffer(COwned<T, Deleter>& holder) noexcept
{
    holder.reset();
}

} // namespace talvorn
