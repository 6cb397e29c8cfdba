#pragma once

#include <QString>

#include <functional>

class QWidget;
class TBaseListFrame;

// The window's filter request: fills the document text with the current filter document and
// answers true.
using TFilterRequest = std::function<bool(QString &document)>;

// Creates the list frame of a category, owned by and placed in parent, filling it.
using TFrameFactory = TBaseListFrame *(*)(QWidget *parent, int categoryId, const TFilterRequest &request);

// Each list unit registers its category's factory from its own translation unit, so the window
// needs no include of any list:
//   static const TFrameFactoryRegistration reg(2002, CreateGzlsList);
class TFrameFactoryRegistry
{
public:
    // Returns the factory it replaces (nullptr when none), so a test can put it back.
    static TFrameFactory Register(int categoryId, TFrameFactory factory);
    // nullptr when the category has none.
    static TFrameFactory Find(int categoryId);
};

struct TFrameFactoryRegistration
{
    TFrameFactoryRegistration(int categoryId, TFrameFactory factory)
    {
        TFrameFactoryRegistry::Register(categoryId, factory);
    }
};
