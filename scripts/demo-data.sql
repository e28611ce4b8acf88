-- The demo's database: a table of US presidents.
CREATE DATABASE IF NOT EXISTS kestrel_man CHARACTER SET utf8mb4;
USE kestrel_man;

DROP TABLE IF EXISTS president;
CREATE TABLE president (
  id INT NOT NULL PRIMARY KEY,
  last_name VARCHAR(30) NOT NULL,
  first_name VARCHAR(30) NOT NULL,
  state CHAR(2) NOT NULL,
  birth DATE NOT NULL,
  death DATE NULL,
  party VARCHAR(30) NOT NULL,
  birth_place VARCHAR(40) NOT NULL
);

INSERT INTO president VALUES
  (1, 'Washington', 'George', 'VA', '1732-02-22', '1799-12-14', 'None', 'Westmoreland County'),
  (2, 'Adams', 'John', 'MA', '1735-10-30', '1826-07-04', 'Federalist', 'Braintree'),
  (3, 'Jefferson', 'Thomas', 'VA', '1743-04-13', '1826-07-04', 'Democratic-Republican', 'Shadwell'),
  (4, 'Madison', 'James', 'VA', '1751-03-16', '1836-06-28', 'Democratic-Republican', 'Port Conway'),
  (7, 'Jackson', 'Andrew', 'SC', '1767-03-15', '1845-06-08', 'Democratic', 'Waxhaws'),
  (16, 'Lincoln', 'Abraham', 'KY', '1809-02-12', '1865-04-15', 'Republican', 'Hodgenville'),
  (26, 'Roosevelt', 'Theodore', 'NY', '1858-10-27', '1919-01-06', 'Republican', 'New York City'),
  (32, 'Roosevelt', 'Franklin D.', 'NY', '1882-01-30', '1945-04-12', 'Democratic', 'Hyde Park'),
  (35, 'Kennedy', 'John F.', 'MA', '1917-05-29', '1963-11-22', 'Democratic', 'Brookline'),
  (44, 'Obama', 'Barack', 'HI', '1961-08-04', NULL, 'Democratic', 'Honolulu');
