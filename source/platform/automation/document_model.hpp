// What the application models share about their documents (the spreadsheet's workbooks,
// the word processor's documents): the list of those an instance holds open, and the base
// of the objects that belong to one document.
//
// A model's document data is a struct with a `bool open` that is true until the document
// is closed or its application quits; every object of the document then fails each call
// (AutomationObject::Disconnected).
//
// Not thread-safe.
#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "automation_object.hpp"

namespace kestrel::automation {

// The documents one instance holds open, in the order they were added: the active one is
// the last.
template <class DocumentData>
class OpenDocuments {
 public:
  const std::vector<std::shared_ptr<DocumentData>>& All() const { return documents_; }

  // Adds a new, empty document and makes it the active one.
  std::shared_ptr<DocumentData> Add() {
    documents_.push_back(std::make_shared<DocumentData>());
    return documents_.back();
  }

  // Closes `document`: it leaves the list (the one added before it becomes active) and its
  // objects are disconnected.
  void Close(const std::shared_ptr<DocumentData>& document) {
    documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
    document->open = false;
  }

  // Closes every document, as the application's Quit does.
  void CloseAll() {
    for (const std::shared_ptr<DocumentData>& document : documents_) document->open = false;
    documents_.clear();
  }

 private:
  std::vector<std::shared_ptr<DocumentData>> documents_;
};

// The base of the objects of one document of the application model `Model`: they belong
// to the application's instance, hold the application (an object keeps its model alive)
// and the document's data, and are disconnected once the document is closed.
template <class Model, class DocumentData>
class PartOfDocument : public AutomationObject {
 public:
  PartOfDocument(const std::shared_ptr<Model>& app, std::shared_ptr<DocumentData> data)
      : AutomationObject(app->Instance()), app_(app), data_(std::move(data)) {}

  const std::shared_ptr<DocumentData>& Data() const { return data_; }
  const std::shared_ptr<Model>& App() const { return app_; }
  bool Disconnected() const override { return !data_->open; }

 private:
  std::shared_ptr<Model> app_;
  std::shared_ptr<DocumentData> data_;
};

}  // namespace kestrel::automation
